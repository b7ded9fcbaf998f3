#!/bin/sh
# Installs the build into a fresh prefix and checks the tree and the
# installed program.
# Usage: check_install.sh <cmake> <build dir> <source dir> <version>
set -u
cmake=$1 build=$2 source=$3 version=$4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quintaro-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
trap 'exit 1' INT TERM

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

  mkdir "$prefix/empty"
  out=$(cd "$prefix/empty" && "$program" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "without a form file: status $status, expected 2"
  printf '%s\n' "$out" | grep -q "QUINTARO.FMT" || fail "without a form file the message names no QUINTARO.FMT: $out"
  # The hint names the shipped form only where it really is: here the
  # program was built for another prefix.
  formdir=$(sed -n 's/^#define QUINTARO_FORMDIR "\(.*\)"$/\1/p' "$build/generated/installpaths.h" 2>/dev/null)
  if [ -n "$formdir" ] && [ ! -f "$formdir/QUINTARO.FMT" ]; then
    printf '%s\n' "$out" | grep -q -F "$formdir" &&
      fail "without a form file the message names $formdir, where no form is: $out"
    printf '%s\n' "$out" | grep -q -F "quintaro PATH" ||
      fail "without a form file the message does not say how to start: $out"
  fi

  # From anywhere, the shipped form by its path.
  out=$(cd "$prefix/empty" && "$program" "$form" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] && printf '%s\n' "$out" | grep -q "not a terminal" ||
    fail "the shipped form by its path does not load (status $status): $out"
  out=$(cd "$prefix/empty" && "$program" --check "$form" </dev/null 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$out" ] || fail "--check of the shipped form: status $status: $out"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree under a temporary prefix: all checks passed"
