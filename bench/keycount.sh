#!/bin/sh
# Instructions of the program under valgrind's callgrind, in an 80x25 tmux
# pane on a private socket: a run that starts and ends with Esc, a run with
# PAIRS times a digit and Backspace typed into it (each key waited for), and
# the instructions from exec to the first screen written. The runs keep
# their state in a folder of their own, which each run starts without.
#
#   bench/keycount.sh [BINARY [FORMDIR [PAIRS]]]
#
# Prints the three totals and the instructions per key. valgrind, tmux and
# callgrind_annotate must be installed.
set -eu
bin=$(realpath "${1:-build/quintaro}")
forms=$(realpath "${2:-forms}")
pairs=${3:-100}
dir=$(mktemp -d)
sock="keycount$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

total() {
  callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}

# run OUTFILE KEYPAIRS [VALGRIND OPTION]
run() {
  rm -rf "$dir/state"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$forms' && TERM=xterm HOME='$dir' XDG_STATE_HOME='$dir/state' XDG_CONFIG_HOME='$dir/config' valgrind --tool=callgrind $3 --callgrind-out-file='$1' '$bin' QUINTARO.FMT 2>/dev/null; sleep 1"
  sleep 4
  i=0
  while [ "$i" -lt "$2" ]; do
    tmux -L "$sock" send-keys 7
    sleep 0.03
    tmux -L "$sock" send-keys BSpace
    sleep 0.03
    i=$((i + 1))
  done
  sleep 1
  tmux -L "$sock" send-keys Escape
  sleep 3
  tmux -L "$sock" kill-server 2>/dev/null || true
}

run "$dir/idle.out" 0 ""
run "$dir/keys.out" "$pairs" ""
run "$dir/first.out" 0 "--dump-after=quintaro::termoutput::present*"
idle=$(total "$dir/idle.out")
keys=$(total "$dir/keys.out")
first=$(total "$(ls "$dir"/first.out.* | sort -V | head -n 1)")
echo "exec to Esc:          $idle"
echo "exec to first screen: $first"
echo "with $pairs digit and Backspace pairs: $keys"
echo "per key:              $(((keys - idle) / (2 * pairs)))"
