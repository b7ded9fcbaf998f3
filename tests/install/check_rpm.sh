#!/bin/sh
# Builds the RPM of packaging/quintaro.spec from a tarball of the tree, as
# a packager of Fedora or openSUSE would, with Debian's rpm (stand-ins for
# Fedora's CMake macros, the BuildRequires not checked, no tests: make test
# runs them), and checks it: rpmlint with no error, the files where those
# distributions want them, the version of the tree, the unpacked program
# running its forms.
# Usage: check_rpm.sh <source dir> <work dir> <version>
# Exits 77 (skipped) without rpmbuild, rpmlint or rpm2cpio.
set -u
source=$1 work=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"
needtools "the RPM is not checked (make test installs rpm and rpmlint)" rpmbuild rpmlint rpm2cpio cpio

rm -rf "$work"
mkdir -p "$work/SOURCES"
spec=$source/packaging/quintaro.spec
specversion=$(sed -n 's/^Version: *//p' "$spec")
[ "$specversion" = "$version" ] || fail "the spec's Version is $specversion, the tree's $version"
sed -n '/^%changelog/{n;p;}' "$spec" | grep -q -- "- $version-" ||
  fail "the spec's changelog does not begin with version $version"

# The tarball of the tree's files, as a release would be.
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
     tar --null -T - -c --transform "s|^|quintaro-$version/|" -z) >"$work/SOURCES/quintaro-$version.tar.gz"
else
  (cd "$source" && tar -c --exclude='./build*' --transform "s|^\./|quintaro-$version/|" -z .) \
    >"$work/SOURCES/quintaro-$version.tar.gz"
fi
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
if ! rpmbuild -ba --nodeps --nocheck --without check --load "$here/rpm-cmake.macros" \
     --define "_topdir $work" --define "_smp_mflags -j$jobs" \
     --define "packager Quintaro developers <quintaro@packages.invalid>" \
     "$spec" >"$work/rpmbuild.log" 2>&1; then
  tail -30 "$work/rpmbuild.log" >&2
  echo "FAIL: rpmbuild -ba" >&2
  exit 1
fi
rpm=$(ls "$work"/RPMS/*/quintaro-"$version"-*.rpm 2>/dev/null | head -1)
srpm=$(ls "$work"/SRPMS/quintaro-"$version"-*.src.rpm 2>/dev/null | head -1)
[ -n "$rpm" ] && [ -n "$srpm" ] || { echo "FAIL: rpmbuild made no binary or source RPM" >&2; exit 1; }

rpmlint -r "$source/packaging/quintaro.rpmlintrc" "$spec" "$srpm" "$rpm" >"$work/rpmlint.log" 2>&1 ||
  fail "rpmlint: $(cat "$work/rpmlint.log")"
grep -E ': E: ' "$work/rpmlint.log" >&2 && fail "rpmlint reports errors"
grep -E ': W: ' "$work/rpmlint.log" | sed 's/^/note: rpmlint: /'

files=$(rpm -qlp "$rpm")
for file in /usr/bin/quintaro /usr/share/quintaro/QUINTARO.FMT /usr/share/quintaro/examples/LOAN.FMT \
            /usr/share/man/man1/quintaro.1.gz /usr/share/bash-completion/completions/quintaro \
            /usr/share/zsh/site-functions/_quintaro /usr/share/fish/vendor_completions.d/quintaro.fish \
            /usr/share/licenses/quintaro-$version/LICENSE /usr/share/doc/quintaro-$version/README.md; do
  printf '%s\n' "$files" | grep -qx "$file" || fail "the RPM has no $file"
done
# Nothing of Debian's and no list of an install of its own.
printf '%s\n' "$files" | grep -e lintian -e install_manifest -e vendor-completions -e '\.md\.gz' &&
  fail "the RPM holds files that are not its own"
rpm -qRp "$rpm" | grep -q '^libtinfo\.so\.6' || fail "the RPM does not require libtinfo"

# The unpacked program finds its forms beside it.
mkdir -p "$work/root" "$work/home"
(cd "$work/root" && rpm2cpio "$rpm" | cpio -idm --quiet) || fail "rpm2cpio"
list=$(cd "$work/home" && HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CONFIG_DIRS="$work/none" \
       XDG_DATA_DIRS="$work/none" "$work/root/usr/bin/quintaro" --list 2>&1)
for name in quintaro loan ohm triangle units; do
  printf '%s\n' "$list" | grep -q "^$name	$work/root/usr/share/quintaro/" ||
    fail "the unpacked RPM's --list names no $name: $list"
done

[ "$failures" -eq 0 ] || exit 1
echo "the RPM: built from the tree's tarball, rpmlint without errors, its files in place"
