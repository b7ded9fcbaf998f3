#!/bin/sh
# Builds the Debian package twice with `make deb`, in two folders, and checks
# it: the same bytes both times, lintian --pedantic with no error and no warning, the
# documents Debian wants, the hardened and stripped program.
# Usage: check_deb.sh <source dir> <work dir>
# Exits 77 (skipped) without dpkg-deb, dpkg-shlibdeps, file or lintian.
set -u
source=$1 work=$2

for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags file lintian readelf; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool here: the package is not checked"; exit 77; }
done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
# Two builds from scratch in two folders: only the tree may decide the bytes.
for build in a b; do
  if ! make -s -C "$source" deb DEB_DIR="$work/$build" >"$work/$build.log" 2>&1; then
    tail -30 "$work/$build.log" >&2
    echo "FAIL: make deb in $build" >&2
    exit 1
  fi
done
deb=$(ls "$work"/a/*.deb)
cmp -s "$deb" "$(ls "$work"/b/*.deb)" || fail "two make deb runs give different bytes"

# lintian exits non-zero on an error or a warning that no override explains.
if ! lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian --pedantic: $(grep -v 'root privileges' "$work/lintian.log")"
fi
grep -E '^[EW]: ' "$work/lintian.log" >&2 && fail "lintian reports errors or warnings"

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

[ "$failures" -eq 0 ] || exit 1
echo "the package: reproducible, lintian clean, hardened"
