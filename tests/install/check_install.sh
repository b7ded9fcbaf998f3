#!/bin/sh
# Installs the build into a fresh prefix and checks the tree and the
# installed program.
# Usage: check_install.sh <cmake> <build dir> <source dir> <version>
set -u
cmake=$1 build=$2 source=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quintaro-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
trap 'exit 1' INT TERM

# No site-wide forms but the test's own.
export XDG_CONFIG_DIRS="$prefix/nonexistent" XDG_DATA_DIRS="$prefix/nonexistent"
# A folder that was there before the install, shared with others.
mkdir -p "$prefix/share/man"
if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

program=$prefix/bin/quintaro
form=$prefix/share/quintaro/QUINTARO.FMT

[ -f "$program" ] && [ -x "$program" ] || fail "bin/quintaro is missing or not executable"
if [ -f "$form" ]; then
  cmp -s "$form" "$source/forms/QUINTARO.FMT" || fail "share/quintaro/QUINTARO.FMT differs from forms/QUINTARO.FMT"
else
  fail "share/quintaro/QUINTARO.FMT is missing"
fi

# The documents, compressed as Debian wants them where gzip is at hand.
for file in copyright README.md changelog; do
  [ -f "$prefix/share/doc/quintaro/$file" ] || [ -f "$prefix/share/doc/quintaro/$file.gz" ] ||
    fail "share/doc/quintaro/$file is missing"
done

# Nothing of Debian's packaging tools outside a Debian package.
[ -e "$prefix/share/lintian" ] && fail "the install puts lintian overrides into share/lintian"

# The man page, compressed or not; either way it must render cleanly.
man=""
for candidate in "$prefix/share/man/man1/quintaro.1.gz" "$prefix/share/man/man1/quintaro.1"; do
  [ -f "$candidate" ] && man=$candidate && break
done
if [ -z "$man" ]; then
  fail "share/man/man1/quintaro.1 is missing"
else
  case $man in
    *.gz) gzip -dc "$man" >"$prefix/page.1" || fail "the man page is not a valid gzip file" ;;
    *) cp "$man" "$prefix/page.1" ;;
  esac
  cmp -s "$prefix/page.1" "$source/docs/quintaro.1" || fail "the installed man page differs from docs/quintaro.1"
  grep -q "^\.TH QUINTARO 1 .*\"Quintaro $version\"" "$prefix/page.1" ||
    fail "the man page's title line does not name version $version"
  checked=no
  if command -v groff >/dev/null 2>&1; then
    checked=yes
    warnings=$(groff -man -z -ww "$prefix/page.1" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
  fi
  if command -v mandoc >/dev/null 2>&1; then
    checked=yes
    warnings=$(mandoc -T lint -W warning "$prefix/page.1" 2>&1)
    [ -z "$warnings" ] || fail "mandoc warns about the man page: $warnings"
  fi
  if command -v man >/dev/null 2>&1 && man --version >/dev/null 2>&1; then
    checked=yes
    text=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man -l "$man" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS"; do
      printf '%s\n' "$text" | grep -q "^$section" || fail "man -l shows no $section section"
    done
  fi
  [ "$checked" = yes ] || echo "note: no groff, mandoc or man here; the man page was not rendered"
fi

# The installed program runs on its own and finds the shipped form when
# started in its folder: with the form loaded, it stops only at the missing
# terminal.
if [ -x "$program" ]; then
  out=$(cd "$prefix/share/quintaro" && "$program" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "in share/quintaro without a terminal: status $status, expected 2 ($out)"
  printf '%s\n' "$out" | grep -q "not a terminal" ||
    fail "in share/quintaro the shipped form does not load: $out"

  # Elsewhere, the installed form is found beside the program; the user's
  # own QUINTARO.FMT ($XDG_CONFIG_HOME/quintaro) comes before it.
  mkdir "$prefix/empty" "$prefix/config"
  export XDG_CONFIG_HOME="$prefix/config"
  out=$(cd "$prefix/empty" && "$program" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] && printf '%s\n' "$out" | grep -q "not a terminal" ||
    fail "without a form file the installed one is not found (status $status): $out"
  mkdir "$prefix/config/quintaro"
  printf 'txtfield(0,0,4,"mine")\n' >"$prefix/config/quintaro/QUINTARO.FMT"
  out=$(cd "$prefix/empty" && "$program" </dev/null 2>&1 >/dev/null)
  [ "$out" = "quintaro: $prefix/config/quintaro/QUINTARO.FMT: no windowsize record" ] ||
    fail "the user's QUINTARO.FMT does not come first: $out"
  rm "$prefix/config/quintaro/QUINTARO.FMT"

  # The site's folders come after the user's and after the installed one, in
  # the list and by name; what is no regular file, such as a FIFO that would
  # block the start for ever, is passed over.
  mkdir -p "$prefix/etc/xdg/quintaro" "$prefix/site/quintaro"
  printf 'txtfield(0,0,4,"site")\n' >"$prefix/etc/xdg/quintaro/Site.fmt"
  cp "$source/forms/examples/UNITS.FMT" "$prefix/site/quintaro/Shared.fmt"
  cp "$source/forms/examples/UNITS.FMT" "$prefix/site/quintaro/loan.fmt"
  mkfifo "$prefix/empty/QUINTARO.FMT" "$prefix/etc/xdg/quintaro/QUINTARO.FMT"
  list=$(cd "$prefix/empty" && XDG_CONFIG_DIRS="$prefix/etc/xdg" \
         XDG_DATA_DIRS="$prefix/site:$prefix/share" timeout 20 "$program" --list 2>&1)
  order=$(printf '%s\n' "$list" | cut -f1,2 | grep -e '^site' -e '^shared' -e '^loan')
  expected="site	$prefix/etc/xdg/quintaro/Site.fmt
loan	$prefix/share/quintaro/examples/LOAN.FMT
shared	$prefix/site/quintaro/Shared.fmt"
  [ "$order" = "$expected" ] || fail "--list with the site's folders: $list"
  out=$(cd "$prefix/empty" && XDG_CONFIG_DIRS="$prefix/etc/xdg" XDG_DATA_DIRS="$prefix/site" \
        timeout 20 "$program" --check shared 2>&1)
  [ $? -eq 0 ] || fail "--check of a form of XDG_DATA_DIRS by name: $out"
  out=$(cd "$prefix/empty" && XDG_CONFIG_DIRS="$prefix/etc/xdg" timeout 20 "$program" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] && printf '%s\n' "$out" | grep -q "not a terminal" ||
    fail "FIFOs named QUINTARO.FMT are not passed over (status $status): $out"
  rm -r "${prefix:?}/empty/QUINTARO.FMT" "${prefix:?}/etc" "${prefix:?}/site"

  # A form by name, and the list of them.
  out=$(cd "$prefix/empty" && "$program" --check loan 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$out" ] || fail "--check loan: status $status: $out"
  list=$(cd "$prefix/empty" && "$program" --list 2>&1)
  for name in quintaro loan ohm triangle units; do
    printf '%s\n' "$list" | grep -q "^$name	$prefix/share/quintaro/" ||
      fail "--list names no $name under $prefix/share/quintaro: $list"
  done

  # The completions load in each shell and complete an option and a name.
  share=$prefix/share
  if [ -f /usr/share/bash-completion/bash_completion ] && command -v bash >/dev/null 2>&1; then
    got=$(PATH="$prefix/bin:$PATH" bash -c '
      . /usr/share/bash-completion/bash_completion
      . "$1"
      for line in "quintaro --ch" "quintaro lo" "quintaro --check tri"; do
        read -ra COMP_WORDS <<<"$line"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
        COMPREPLY=()
        _quintaro quintaro "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        echo "$line: ${COMPREPLY[*]}"
      done' bash "$share/bash-completion/completions/quintaro" 2>&1)
    expected="quintaro --ch: --check
quintaro lo: loan
quintaro --check tri: triangle"
    [ "$got" = "$expected" ] || fail "bash completes: $got"
  else
    echo "note: no bash-completion here; the bash completion was not tried"
  fi
  if command -v zsh >/dev/null 2>&1; then
    got=$(cd "$prefix/empty" && PATH="$prefix/bin:$PATH" timeout 60 zsh -f \
          "$here/complete.zsh" "$share/zsh/site-functions" \
          "quintaro --ch" "quintaro lo" 2>&1)
    expected="quintaro --ch: quintaro --check
quintaro lo: quintaro loan"
    [ "$got" = "$expected" ] || fail "zsh completes: $got"
  else
    echo "note: no zsh here; the zsh completion was not tried"
  fi
  if command -v fish >/dev/null 2>&1; then
    got=$(cd "$prefix/empty" && PATH="$prefix/bin:$PATH" HOME="$prefix" fish --no-config -c '
      source $argv[1]
      complete -C "quintaro --ch"; complete -C "quintaro lo"' "$share/fish/vendor_completions.d/quintaro.fish" 2>&1)
    # The name with the form's title beside it, whatever that is.
    case $got in
      "--check	check that a form would run
loan	"?*) ;;
      *) fail "fish completes: $got" ;;
    esac
  else
    echo "note: no fish here; the fish completion was not tried"
  fi
  unset XDG_CONFIG_HOME

  # From anywhere, the shipped form by its path.
  out=$(cd "$prefix/empty" && "$program" "$form" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] && printf '%s\n' "$out" | grep -q "not a terminal" ||
    fail "the shipped form by its path does not load (status $status): $out"
  out=$(cd "$prefix/empty" && "$program" --check "$form" </dev/null 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$out" ] || fail "--check of the shipped form: status $status: $out"
fi

# make uninstall takes away what the install put there and the folders it
# made, and nothing else, from the list kept beside the program's data.
manifest=$prefix/share/quintaro/install_manifest.txt
if [ -f "$manifest" ]; then
  grep -qx "$prefix/bin/quintaro" "$manifest" || fail "the kept list names no bin/quintaro: $(cat "$manifest")"
  mv "$build/install_manifest.txt" "$prefix/cmake-manifest" 2>/dev/null
  make -s -C "$source" uninstall BUILD_DIR=/nonexistent PREFIX="$prefix" >"$prefix/uninstall.log" 2>&1 ||
    fail "make uninstall: $(cat "$prefix/uninstall.log")"
  left=$(cd "$prefix" && find . -type f ! -name '*.log' ! -name page.1 ! -name cmake-manifest | sort)
  [ -z "$left" ] || fail "make uninstall leaves: $left"
  left=$(cd "$prefix" && find . -mindepth 1 -type d ! -path './empty*' ! -path './config*' \
         ! -path './.local*' | sort)
  [ "$left" = "./share
./share/man" ] || fail "make uninstall leaves other folders than the shared share/man: $left"
  mv "$prefix/cmake-manifest" "$build/install_manifest.txt" 2>/dev/null
  out=$(make -s -C "$source" uninstall PREFIX="$prefix" 2>&1) &&
    fail "make uninstall of what is not installed succeeds: $out"
else
  fail "cmake --install kept no share/quintaro/install_manifest.txt"
fi
# Staged under DESTDIR, as packagers do (a prefix no system has, should
# DESTDIR be forgotten).
stage=$prefix/stage
fake=/nonexistent-quintaro-prefix
if DESTDIR="$stage" "$cmake" --install "$build" --prefix "$fake" >"$prefix/stage.log" 2>&1; then
  [ -x "$stage$fake/bin/quintaro" ] || fail "DESTDIR: no $fake/bin/quintaro under the stage"
  make -s -C "$source" uninstall PREFIX="$fake" DESTDIR="$stage" \
    >"$prefix/uninstall.log" 2>&1 || fail "make uninstall with DESTDIR: $(cat "$prefix/uninstall.log")"
  left=$(find "$stage" -mindepth 1)
  [ -z "$left" ] || fail "make uninstall with DESTDIR leaves: $left"
else
  fail "cmake --install with DESTDIR: $(cat "$prefix/stage.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree under a temporary prefix: all checks passed"
