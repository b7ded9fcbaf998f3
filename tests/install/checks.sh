# Sourced by the install checks: the failures they count and end by, and
# their skip when a tool is missing.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# needtools WHAT TOOL...: exits 77 (skipped), saying that WHAT, when one of
# the tools is not here.
needtools() {
  needwhat=$1
  shift
  for needtool in "$@"; do
    command -v "$needtool" >/dev/null 2>&1 || { echo "no $needtool here: $needwhat"; exit 77; }
  done
}
