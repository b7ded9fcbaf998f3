#!/bin/sh
# Screenshots of the shipped form in real terminals under Xvfb, by hand:
#   docs/screens/shoot.sh [PROGRAM]
# Each terminal runs the form (6, Tab, 4 typed, so the cursor stands in
# Operand Y) in both themes, its cursor blinking, and two shots are kept:
# the cursor drawn and not. Then contrast.py measures them.
# Needs: Xvfb, xdotool, ImageMagick's import, xterm, kitty, alacritty,
# the DejaVu fonts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-"$here/../../build/quintaro"}
forms="$here/../../forms"
display=:${SHOTDISPLAY:-47}
tmp=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM

Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
sleep 1
# A home of its own: no settings of the user's.
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state"
font='DejaVu Sans Mono'

: >"$here/shots.txt"
shoot() { # NAME THEME WINDOWCLASS COMMAND...
  name=$1 theme=$2 class=$3
  shift 3
  (cd "$forms" && exec "$@" "$program" --theme "$theme") &
  term=$!
  sleep 3
  xdotool mousemove 100 100
  xdotool type --delay 80 6
  xdotool key Tab
  xdotool type 4
  sleep 1
  window=$(xdotool search --sync --class "$class" | tail -n 1)
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  # Eight shots an eighth of a second apart: the cursor's two phases.
  i=0
  while [ $i -lt 8 ]; do
    import -window root -crop "$geometry+0+0" "$tmp/$name-$i.png"
    sleep 0.125
    i=$((i + 1))
  done
  kill "$term" 2>/dev/null || true
  wait "$term" 2>/dev/null || true
  python3 "$here/contrast.py" --pick "$tmp/$name" "$here/$name" "$geometry" >>"$here/shots.txt"
}

for theme in classic terminal; do
  shoot "xterm-dark-$theme" "$theme" xterm xterm -b 0 -geometry 80x19+0+0 -fa "$font" -fs 10 \
    -bg black -fg '#d0d0d0' -bc -bcn 500 -bcf 500 -e
  shoot "xterm-light-$theme" "$theme" xterm xterm -b 0 -geometry 80x19+0+0 -fa "$font" -fs 10 \
    -bg white -fg black -bc -bcn 500 -bcf 500 -e
  shoot "kitty-$theme" "$theme" kitty kitty -o "font_family=$font" -o font_size=10 \
    -o window_padding_width=0 -o remember_window_size=no -o initial_window_width=80c \
    -o initial_window_height=19c -o cursor_blink_interval=0.5 -o cursor_stop_blinking_after=0
  shoot "alacritty-$theme" "$theme" Alacritty alacritty -o window.dimensions.columns=80 \
    -o window.dimensions.lines=19 -o window.padding.x=0 -o window.padding.y=0 \
    -o "font.normal.family=$font" -o font.size=10 -o cursor.style.blinking=Always -e
done
python3 "$here/contrast.py" "$here/shots.txt"
