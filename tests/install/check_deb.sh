#!/bin/sh
# Builds the Debian package twice with `make deb`, in two folders and under
# two umasks, and checks it: the same bytes both times, every folder 0755 and
# every file 0644 or 0755, lintian --pedantic with no error and no warning,
# the documents Debian wants, the hardened and stripped program, the package
# test on it. Then builds the source package of debian/ with
# dpkg-buildpackage from an untouched clean copy of the tree (skipped without
# debhelper), runs lintian on its .changes (no error, warning or unused
# override) and autopkgtest on it.
# Usage: check_deb.sh <source dir> <work dir>
# Exits 77 (skipped) without dpkg-deb, dpkg-shlibdeps, file or lintian.
set -u
source=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"
needtools "the package is not checked" dpkg-deb dpkg-shlibdeps dpkg-buildflags file lintian readelf

rm -rf "$work"
mkdir -p "$work"
# Two builds from scratch in two folders, the second under umask 077: only
# the tree may decide the bytes.
for build in a b; do
  [ "$build" = b ] && umask 077
  if ! make -s -C "$source" deb DEB_DIR="$work/$build" >"$work/$build.log" 2>&1; then
    tail -30 "$work/$build.log" >&2
    echo "FAIL: make deb in $build" >&2
    exit 1
  fi
done
umask 022
deb=$(ls "$work"/a/*.deb)
cmp -s "$deb" "$(ls "$work"/b/*.deb)" || fail "two make deb runs (umask 022 and 077) give different bytes"

# Modes as a package wants them, whatever the umask: $1 the .deb.
checkmodes() {
  odd=$(dpkg-deb -c "$1" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/')
  [ -z "$odd" ] || fail "$(basename "$1"): entries of unusual modes: $odd"
}
checkmodes "$(ls "$work"/b/*.deb)"

# lintian exits non-zero on an error or a warning that no override explains.
if ! lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian --pedantic: $(grep -v 'root privileges' "$work/lintian.log")"
fi
grep -E '^[EW]: ' "$work/lintian.log" >&2 && fail "lintian reports errors or warnings"

# Both packages say the same of themselves.
description=$(sed -n '/^Description:/,/^[^ ]/{/^Description:\|^ /p}' "$source/debian/control")
[ "$(dpkg-deb -f "$deb" Description)" = "${description#Description: }" ] ||
  fail "the description of make deb's package differs from debian/control's: $(dpkg-deb -f "$deb" Description)"
dpkg-deb -f "$deb" Maintainer | grep -q '<quintaro@packages.invalid>$' ||
  [ -n "${DEBEMAIL:-}" ] || fail "make deb's package names no role address: $(dpkg-deb -f "$deb" Maintainer)"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
doc=$root/usr/share/doc/quintaro
for file in copyright changelog.gz README.md.gz; do
  [ -f "$doc/$file" ] || fail "usr/share/doc/quintaro/$file is missing"
done
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -q '^License: MIT$' "$doc/copyright" || fail "the copyright file names no MIT licence"
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$doc/changelog.gz" | head -1 | grep -q "^quintaro ($version) " ||
  fail "the changelog's first entry is not version $version"

program=$root/usr/bin/quintaro
readelf -S "$program" | grep -q '\.comment' && fail "the program keeps its .comment section"
readelf -n "$program" | grep -q 'Build ID' || fail "the program has no build id"
readelf -d "$program" | grep -q 'BIND_NOW' || fail "the program is not linked with -z now"
readelf -l "$program" | grep -q 'GNU_RELRO' || fail "the program has no RELRO segment"
readelf --dyn-syms -W "$program" | grep -q '__stack_chk_fail' || fail "the program has no stack protector"
readelf --dyn-syms -W "$program" | grep -q '_chk@' || fail "the program calls no fortified function"
# The terminal library is loaded when the terminal is set up, not linked:
# the package must name it itself.
readelf -d "$program" | grep -q 'NEEDED.*libtinfo' && fail "the program links the terminal library at start"
dpkg-deb -f "$deb" Depends | grep -q 'libtinfo6' || fail "the package does not depend on the terminal library it loads"

# The package's own test on the unpacked package of make deb: its Depends
# and the program's packed relocations.
mkdir -p "$work/tmp-deb"
PATH="$root/usr/bin:$PATH" QUINTARO_DEPENDS="$(dpkg-deb -f "$deb" Depends)" AUTOPKGTEST_TMP="$work/tmp-deb" \
  sh "$source/debian/tests/installed" >"$work/debtest.log" 2>&1 ||
  fail "debian/tests/installed on the package of make deb: $(cat "$work/debtest.log")"

# The completions and the examples are in the package.
for file in usr/share/bash-completion/completions/quintaro usr/share/zsh/vendor-completions/_quintaro \
            usr/share/fish/vendor_completions.d/quintaro.fish usr/share/quintaro/examples/LOAN.FMT; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done

# The source package, built as a distribution builds it: from a clean copy of
# the tree, untouched, under umask 077, without running the tests again (make
# test runs them).
if ! command -v dpkg-buildpackage >/dev/null 2>&1 || ! command -v dh >/dev/null 2>&1; then
  echo "no debhelper here: the source package is not built (make test installs it)"
else
  src=$work/src/quintaro-$version
  mkdir -p "$src"
  # The files of the tree, without its builds.
  if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -c) |
      tar -x -C "$src"
  else
    (cd "$source" && tar -c --exclude='./build*' .) | tar -x -C "$src"
  fi
  jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
  if ! (cd "$src" && umask 077 && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
        DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc) >"$work/src.log" 2>&1; then
    tail -30 "$work/src.log" >&2
    fail "dpkg-buildpackage -us -uc"
  else
    changes=$(ls "$work"/src/*.changes)
    lintian --pedantic -E -I --fail-on error,warning "$changes" >"$work/srclint.log" 2>&1 ||
      fail "lintian --pedantic on the .changes: $(grep -v 'root privileges' "$work/srclint.log")"
    grep -E '^[EW]: |unused-override' "$work/srclint.log" >&2 &&
      fail "lintian on the .changes: errors, warnings or unused overrides"
    # What remains (pedantic, informational, experimental), for the record.
    grep -E '^[PIX]: ' "$work/srclint.log" | sed 's/^/note: lintian: /'
    for file in "$work"/src/quintaro_*.dsc "$work"/src/quintaro_*.tar.xz; do
      [ -f "$file" ] || fail "dpkg-buildpackage made no $(basename "$file")"
    done
    built=$(ls "$work"/src/quintaro_"$version"_*.deb)
    checkmodes "$built"
    # The distribution's flags: the C++ runtime shared, the program stripped
    # into a debug symbol package, hardened.
    broot=$work/src/root
    dpkg-deb -x "$built" "$broot"
    dpkg-deb -f "$built" Depends | grep -q 'libstdc++6' || fail "the source package's program does not use the shared C++ runtime"
    dpkg-deb -f "$built" Depends | grep -q 'libtinfo6' || fail "the source package does not depend on the terminal library it loads"
    readelf -S "$broot/usr/bin/quintaro" | grep -q '\.debug_info' && fail "the source package's program is not stripped"
    ls "$work"/src/quintaro-dbgsym_*.deb >/dev/null 2>&1 || fail "no debug symbol package"
    readelf -d "$broot/usr/bin/quintaro" | grep -q 'BIND_NOW' || fail "the source package's program is not linked with -z now"
    grep -q -E -- '-Werror( |$)' "$work/src.log" && fail "the source package's build uses -Werror"
    grep -q -- ' -O3 \| -Os ' "$work/src.log" && fail "the source package's build overrides the optimisation flags"
    # The package's own test: through autopkgtest, which installs the package
    # (as root only, and not over an installed quintaro, which it would
    # replace), else its script on the unpacked package.
    if command -v autopkgtest >/dev/null 2>&1 && [ "$(id -u)" = 0 ] &&
       ! dpkg-query -W -f='${Status}' quintaro 2>/dev/null | grep -q 'ok installed'; then
      timeout 600 autopkgtest "$changes" -- null >"$work/autopkgtest.log" 2>&1 ||
        fail "autopkgtest -- null: status $?: $(tail -30 "$work/autopkgtest.log")"
      dpkg --purge quintaro >/dev/null 2>&1 || fail "dpkg --purge quintaro after autopkgtest"
    else
      echo "note: no autopkgtest, not root or quintaro installed: debian/tests/installed runs on the unpacked package"
      PATH="$broot/usr/bin:$PATH" QUINTARO_DEPENDS="$(dpkg-deb -f "$built" Depends)" \
        AUTOPKGTEST_TMP="$work/tmp" sh "$src/debian/tests/installed" >"$work/autopkgtest.log" 2>&1 ||
        fail "debian/tests/installed: $(cat "$work/autopkgtest.log")"
    fi
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "the packages: reproducible whatever the umask, lintian clean, hardened; the source package builds"
