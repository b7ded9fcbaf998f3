#!/bin/sh
# What a user without the test tools gets: `make run` installs only what
# building and running need, and CMake without GoogleTest builds the program
# and says that the tests are off.
# Usage: check_build.sh <cmake> <source dir> <work dir>
set -u
cmake=$1 source=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"

# The packages make run would install, read from the recipe it would run.
recipe=$(make -n -C "$source" run 2>&1)
for tool in gtest gmock vterm benchmark clang lintian; do
  printf '%s\n' "$recipe" | grep -q -- "$tool" && fail "make run would install a test tool ($tool)"
done
printf '%s\n' "$recipe" | grep -q -- libncurses-dev || fail "make run would not install libncurses-dev"
# and builds the program alone, not the tests and benchmarks.
builds=$(printf '%s\n' "$recipe" | grep -- 'cmake --build')
[ -n "$builds" ] || fail "make run builds nothing"
printf '%s\n' "$builds" | grep -v -- '--target quintaro$' && fail "make run builds more than the program"

# make alone builds the program, make check is make test, and make install
# builds nothing (it runs as root in the user's tree).
default=$(make -n -C "$source" 2>&1)
[ "$default" = "$(make -n -C "$source" build 2>&1)" ] || fail "make alone is not make build: $default"
[ "$(make -n -C "$source" check 2>&1)" = "$(make -n -C "$source" test 2>&1)" ] || fail "make check is not make test"
make -n -C "$source" install 2>&1 | grep -q -e 'cmake --build' -e 'cmake -S' && fail "make install would build or configure"

rm -rf "$work"
if ! "$cmake" -S "$source" -B "$work" -DCMAKE_BUILD_TYPE=Debug \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work.log" 2>&1; then
  cat "$work.log" >&2
  fail "cmake without GoogleTest does not configure"
else
  grep -q "GoogleTest not found: the tests are off" "$work.log" ||
    fail "cmake without GoogleTest does not say that the tests are off"
  "$cmake" --build "$work" --target quintaro --parallel >"$work.log" 2>&1 || {
    tail -20 "$work.log" >&2
    fail "cmake without GoogleTest does not build the program"
  }
fi
rm -rf "$work" "$work.log"

[ "$failures" -eq 0 ] || exit 1
echo "without the test tools: make run asks for none, cmake builds the program"
