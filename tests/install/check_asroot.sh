#!/bin/sh
# What a newcomer does: builds as themself, then `sudo make install` to
# /usr/local, uses the completions there, and `sudo make uninstall`; also
# `cmake --install build --prefix DIR` after `make build`. The tree is a
# copy owned by a user of its own (made for the test and removed after);
# root must leave no file of its own in it, and the uninstall must leave
# /usr/local as it found it.
# Usage: check_asroot.sh <source dir> <work dir>
# Exits 77 (skipped) when not root, without useradd or runuser, or when a
# quintaro is installed in /usr/local already (it would be replaced).
set -u
source=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
user=quintaro-test

[ "$(id -u)" = 0 ] || { echo "not root: the install as root is not tried"; exit 77; }
# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"
needtools "the install as root is not tried" useradd userdel runuser make cmake
if [ -e /usr/local/bin/quintaro ] || [ -e /usr/local/share/quintaro ]; then
  echo "a quintaro is installed in /usr/local: the install as root is not tried"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
# The tree in a folder the user can reach whatever the modes above $work.
tmp=$(mktemp -d /tmp/quintaro-asroot.XXXXXX) || exit 1
made_user=no
cleanup() {
  # Whatever failed, nothing of the test stays in /usr/local.
  [ -f /usr/local/share/quintaro/install_manifest.txt ] &&
    make -s -C "$tmp/tree" uninstall >/dev/null 2>&1
  rm -rf "$tmp"
  [ "$made_user" = yes ] && userdel "$user" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM
if ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir "$tmp/home" --shell /bin/sh "$user" || {
    echo "FAIL: useradd" >&2
    exit 1
  }
  made_user=yes
fi
mkdir -p "$tmp/tree" "$tmp/home" "$tmp/empty"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -c) |
    tar -x -C "$tmp/tree"
else
  (cd "$source" && tar -c --exclude='./build*' .) | tar -x -C "$tmp/tree"
fi
chown -R "$user:" "$tmp/tree" "$tmp/home"
chmod 755 "$tmp"
asuser() {
  runuser -u "$user" -- env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_STATE_HOME="$tmp/home/.local/state" PATH="$PATH" "$@"
}
# Files in the tree that are not the user's.
rootfiles() {
  find "$tmp/tree" ! -user "$user" -print | head -20
}
before=$(find /usr/local | sort)

# Before any build, make install says what to do and builds nothing.
out=$(make -s -C "$tmp/tree" install 2>&1) && fail "make install without a build succeeds: $out"
printf '%s\n' "$out" | grep -q "run make build first" || fail "make install without a build: $out"
[ -e "$tmp/tree/build" ] && fail "make install without a build made build/"

jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
if ! asuser make -s -C "$tmp/tree" build CMAKE_BUILD_PARALLEL_LEVEL="$jobs" >"$work/build.log" 2>&1; then
  tail -30 "$work/build.log" >&2
  echo "FAIL: make build as the user" >&2
  exit 1
fi

# cmake --install after make build, as the user, to a prefix of theirs.
if asuser cmake --install "$tmp/tree/build" --prefix "$tmp/home/prefix" >"$work/cmakeinstall.log" 2>&1; then
  for file in bin/quintaro share/quintaro/QUINTARO.FMT share/man/man1/quintaro.1.gz \
              share/zsh/site-functions/_quintaro share/quintaro/install_manifest.txt; do
    [ -e "$tmp/home/prefix/$file" ] || fail "cmake --install after make build: no $file"
  done
  asuser make -s -C "$tmp/tree" uninstall PREFIX="$tmp/home/prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall of the user's prefix: $(cat "$work/uninstall.log")"
  [ -e "$tmp/home/prefix" ] && fail "make uninstall leaves $(find "$tmp/home/prefix")"
else
  fail "cmake --install after make build: $(tail -5 "$work/cmakeinstall.log")"
fi

# A source changed since the build: root refuses to install it.
asuser touch "$tmp/tree/src/shell/main.cpp"
out=$(make -s -C "$tmp/tree" install 2>&1) && fail "make install of an outdated build succeeds"
printf '%s\n' "$out" | grep -q "run make build first" || fail "make install of an outdated build: $out"
asuser make -s -C "$tmp/tree" build >"$work/build.log" 2>&1 || fail "make build again: $(tail "$work/build.log")"

# sudo make install: into /usr/local, nothing of root's in the tree.
if ! make -s -C "$tmp/tree" install >"$work/install.log" 2>&1; then
  fail "make install as root: $(tail -10 "$work/install.log")"
fi
left=$(rootfiles)
[ -z "$left" ] || fail "make install as root leaves files of root's in the tree: $left"
[ -x /usr/local/bin/quintaro ] || fail "make install: no /usr/local/bin/quintaro"

# The completions, where each shell looks for /usr/local.
export XDG_CONFIG_DIRS="$tmp/none"
if command -v zsh >/dev/null 2>&1; then
  got=$(cd "$tmp/empty" && HOME="$tmp/empty" PATH="/usr/local/bin:$PATH" timeout 60 zsh -f \
        "$here/complete.zsh" /nonexistent "quintaro --ch" "quintaro lo" 2>&1)
  expected="quintaro --ch: quintaro --check
quintaro lo: quintaro loan"
  [ "$got" = "$expected" ] || fail "zsh completes from /usr/local/share/zsh/site-functions: $got"
else
  echo "note: no zsh here; its completion under /usr/local was not tried"
fi
if command -v fish >/dev/null 2>&1; then
  # As a desktop session's XDG_DATA_DIRS has it; without it, the README's line.
  for setup in "XDG_DATA_DIRS=/usr/local/share:/usr/share" ""; do
    line="" what=$setup
    if [ -z "$setup" ]; then
      line="set -a fish_complete_path /usr/local/share/fish/vendor_completions.d;"
      what="the README line"
    fi
    got=$(cd "$tmp/empty" && env -u XDG_DATA_DIRS $setup HOME="$tmp/empty" XDG_CONFIG_HOME="$tmp/empty" \
          PATH="/usr/local/bin:$PATH" timeout 60 fish -c "$line complete -C 'quintaro --ch'" 2>&1)
    [ "$got" = "--check	check that a form would run" ] ||
      fail "fish completes from /usr/local ($what): $got"
  done
else
  echo "note: no fish here; its completion under /usr/local was not tried"
fi

# sudo make uninstall: /usr/local as it was, the tree still the user's, and
# make clean works for them.
make -s -C "$tmp/tree" uninstall >"$work/uninstall.log" 2>&1 ||
  fail "make uninstall as root: $(cat "$work/uninstall.log")"
find /usr/local | sort >"$work/after"
printf '%s\n' "$before" >"$work/before"
cmp -s "$work/before" "$work/after" ||
  fail "make uninstall does not leave /usr/local as it was: $(diff "$work/before" "$work/after")"
left=$(rootfiles)
[ -z "$left" ] || fail "make uninstall as root leaves files of root's in the tree: $left"
asuser make -s -C "$tmp/tree" clean >"$work/clean.log" 2>&1 || fail "make clean as the user: $(cat "$work/clean.log")"
[ -e "$tmp/tree/build" ] && fail "make clean as the user leaves build/"

[ "$failures" -eq 0 ] || exit 1
echo "as root after a user's build: make install and uninstall in /usr/local, the completions there, the tree the user's"
