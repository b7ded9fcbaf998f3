#!/bin/sh
# Builds the fuzz targets with clang and runs each one for a while, all at
# once. Usage: tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# Each target's corpus grows in BUILD_DIR/fuzz/corpus/TARGET, seeded from
# tests/fuzz/corpus/TARGET; a failing input is kept in BUILD_DIR/fuzz/artifacts.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-60}
shift 2 2>/dev/null || shift $#
targets=${*:-formfile numtext engine keyparser paste state}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQUINTARO_SANITIZE=ON -DQUINTARO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzzers

out="$build/fuzz"
for t in $targets; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$src/tests/fuzz/$t.dict" -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 \
    "$out/corpus/$t" "$src/tests/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
  echo $! >"$out/$t.pid"
done

passed=0
failed=0
for t in $targets; do
  if wait "$(cat "$out/$t.pid")"; then
    passed=$((passed + 1))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$t.log")
    echo "fuzz_$t: ${seconds} s, $runs runs, $rate per second, no failure"
  else
    failed=$((failed + 1))
    echo "fuzz_$t: FAILED; the end of $out/$t.log:"
    grep -E -A3 'property failed|ERROR:|SUMMARY:|Test unit written' "$out/$t.log" | tail -20
  fi
  rm -f "$out/$t.pid"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
