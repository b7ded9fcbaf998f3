#!/bin/sh
# What keeping costs, in instructions under valgrind's callgrind, in an
# 80x25 tmux pane on a private socket (as bench/keycount.sh counts):
#   - exec to the first screen of a form whose operands come from its own
#     value records, without any state, and again with a kept state of the
#     same values and a history of 1,000 records of the form (which the
#     start must not read);
#   - the instructions a key of PAIRS digit and Backspace pairs, and of
#     PAIRS PgUp and PgDn pairs after the first (each recalls a record:
#     every result computed again), with that history; and the first pair
#     alone, whose PgUp reads the history.
#
#   bench/keepcount.sh [BINARY [FORMDIR [PAIRS]]]
#
# valgrind, tmux and callgrind_annotate must be installed.
set -eu
bin=$(realpath "${1:-build/quintaro}")
forms=$(realpath "${2:-forms}")
pairs=${3:-100}
dir=$(mktemp -d)
sock="keepcount$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; [ -n "${KEEPCOUNT_KEEP:-}" ] || rm -rf "$dir"' EXIT

# The shipped form with its operands given by value records, which are no
# field records: a kept state of the form fits it.
mkdir "$dir/form"
cp "$forms/QUINTARO.FMT" "$dir/form/QUINTARO.FMT"
form=$(realpath "$dir/form/QUINTARO.FMT")

total() {
  callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}

# start STATEHOME COMMAND: the program under tmux with that state.
start() {
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$dir/form' && TERM=xterm HOME='$dir' XDG_STATE_HOME='$1' XDG_CONFIG_HOME='$dir/config' $2; sleep 1"
}
stop() {
  sleep 1
  tmux -L "$sock" send-keys Escape
  sleep 3
  tmux -L "$sock" kill-server 2>/dev/null || true
}

# A kept state: the operands typed into the form before it had them.
start "$dir/kept" "'$bin' QUINTARO.FMT"
sleep 1
tmux -L "$sock" send-keys 6 Tab 4
stop
printf 'value("FirstNo","6")\nvalue("SecondNo","4")\n' >>"$form"
[ -n "$(ls "$dir/kept/quintaro/forms")" ] || { echo "no state was kept" >&2; exit 1; }
# 1,000 records of the form. The newest has X empty, so that PgUp and
# PgDn change the screen as a digit and Backspace do: X between empty and
# a digit (6, as typed), every result with it.
awk -v path="$form" 'BEGIN {
  print "quintaro history 1"
  for (i = 1; i <= 1000; i++)
    printf "2027-01-04T14:05:09Z\tquintaro\t%s\tMult\t%d\t%d\tFirstNo=%s\tSecondNo=4\tMemory=\n",
      path, 4 * i, 4 * i, i == 1000 ? "" : i
}' >"$dir/kept/quintaro/history"
cp -a "$dir/kept" "$dir/keys"

# first OUTFILE STATEHOME: exec to the first screen written.
first() {
  start "$2" "valgrind --tool=callgrind --dump-after='quintaro::termoutput::present*' --callgrind-out-file='$1' '$bin' QUINTARO.FMT 2>/dev/null"
  sleep 4
  stop
  total "$(ls "$1".* | sort -V | head -n 1)"
}
# keys OUTFILE KEY1 KEY2 PAIRS: the whole run with PAIRS pairs typed.
keys() {
  rm -rf "$dir/run"
  cp -a "$dir/keys" "$dir/run"
  start "$dir/run" "valgrind --tool=callgrind --callgrind-out-file='$1' '$bin' QUINTARO.FMT 2>/dev/null"
  sleep 4
  i=0
  while [ "$i" -lt "$4" ]; do
    tmux -L "$sock" send-keys "$2"
    sleep 0.03
    tmux -L "$sock" send-keys "$3"
    sleep 0.03
    i=$((i + 1))
  done
  stop
  total "$1"
}

without=$(first "$dir/without.out" "$dir/empty")
with=$(first "$dir/with.out" "$dir/kept")
idle=$(keys "$dir/idle.out" 7 BSpace 0)
digits=$(keys "$dir/digits.out" 7 BSpace "$pairs")
# The first PgUp reads the history: one pair alone counts it.
firstrecall=$(keys "$dir/firstrecall.out" PPage NPage 1)
recalls=$(keys "$dir/recalls.out" PPage NPage "$((pairs + 1))")
echo "exec to first screen, no state:            $without"
echo "exec to first screen, kept state, history: $with ($(((with - without) * 1000 / without / 10)).$(((with - without) * 1000 / without % 10)) % more)"
echo "per key, digit and Backspace:              $(((digits - idle) / (2 * pairs)))"
echo "per key, PgUp and PgDn:                    $(((recalls - firstrecall) / (2 * pairs)))"
echo "the first PgUp and PgDn, the history read:  $((firstrecall - idle))"
