#!/usr/bin/env bash
# The program on a real X display against the service simulator: the frame
# opens on the sign-in page (a screenshot is kept), typing into it and
# clicking a check box change what is painted (compared screenshots, kept
# too), the close box hides it
# and the program runs on, a second start shows it again and ends with 0,
# and Exit from the tray menu ends the program with 1 and no sanitizer
# report; the next start opens the frame at the same place and size.
# Needs DISPLAY (the test command's Xvfb with its window manager).
#
#   desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

source "$here/lib/desktop_basics.sh"
tray_pid=
cleanup() {
  stop_process "$tegui_pid"
  stop_process "$tray_pid"
  stop_simulator
  rm -rf "$work"
}
trap cleanup EXIT

# A notification area for the tray icon.
trayer --edge top --align right --widthtype pixel --width 96 --height 24 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
start_simulator "$devservice" "$work/ports" --data "$data" --demo

"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!

frame_window() { xdotool search --onlyvisible --name '^Kilvo$' 2>/dev/null | head -1; }
has_frame() { [[ -n $(frame_window) ]]; }
eventually 1200 has_frame || fail "the frame did not open"
frame=$(frame_window)
# Where the frame stands: its client area's place and size on the screen.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x "," y " " w "x" h }'
}
map_state_is() { [[ $(xwininfo -id "$frame" | awk '/Map State:/ { print $3 }') == "$1" ]]; }

# The sign-in page is painted: the screenshot is not one flat colour.
shot=$artifacts/tegui-sign-in.png
painted() {
  import -window "$frame" "$shot" 2>/dev/null &&
    [[ $(convert "$shot" -format '%[fx:standard_deviation > 0.02]' info:) == 1 ]]
}
eventually painted || fail "the frame shows no page"
echo "screenshot: $shot"
first_geometry=$(geometry_of "$frame")

# Input shows on screen. Places are the sign-in page's, in the frame's client
# coordinates: the password box, then the check box "记住密码".
differs_from() {  # <before> <after>: more than a few pixels changed
  local changed
  changed=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [[ ${changed%% *} =~ ^[0-9]+$ ]] && ((${changed%% *} > 20))
}
typed_shot=$artifacts/tegui-typed.png checked_shot=$artifacts/tegui-checked.png
xdotool mousemove --window "$frame" 174 226 click 1 sleep 0.2 type --delay 30 'secret'
shows_typing() { import -window "$frame" "$typed_shot" 2>/dev/null && differs_from "$shot" "$typed_shot"; }
eventually shows_typing || fail "typing into the password box changed nothing on screen"
xdotool mousemove --window "$frame" 35 261 click 1
shows_check() { import -window "$frame" "$checked_shot" 2>/dev/null && differs_from "$typed_shot" "$checked_shot"; }
eventually shows_check || fail "clicking the check box changed nothing on screen"
echo "screenshots: $typed_shot $checked_shot"

# The icon is the program's window inside the notification area. The frame
# hides on close only once an area shows the icon, so look for it first.
tray_icon() {
  local area
  for area in $(xdotool search --class '^trayer$' 2>/dev/null); do
    xwininfo -tree -id "$area" | awk '/\("tegui" "Tegui"\)/ { print $1; exit }'
  done | head -1
}
has_tray_icon() { [[ -n $(tray_icon) ]]; }
eventually has_tray_icon || fail "no tray icon"
# The close box hides the frame; the program keeps running.
wmctrl -i -c "$frame"
eventually map_state_is IsUnMapped || fail "the close box did not hide the frame"
kill -0 "$tegui_pid" || fail "closing the frame ended the program"

# A second start shows the running copy's frame and ends with 0.
set +e
"$tegui" >"$work/second.log" 2>&1
second=$?
set -e
[[ $second == 0 ]] || fail "the second copy ended with $second: $(cat "$work/second.log")"
eventually map_state_is IsViewable || fail "the second start did not show the frame"

# Exit from the tray menu. The menu is the program's window typed as a popup
# menu (a tooltip is another window of the program, so type and place tell
# them apart).
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --class '^Tegui$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && return 0
  done
  return 1
}
ended() { ! kill -0 "$tegui_pid" 2>/dev/null; }
# The menu takes the keyboard just after it shows: a key pressed before that
# is lost, so a menu still open after a while is asked again.
for attempt in 1 2 3; do
  # From elsewhere onto the icon, so that it sees the pointer come in.
  xdotool mousemove 0 400 sleep 0.1 mousemove --window "$(tray_icon)" 4 4 sleep 0.1 click 3
  eventually menu_open || fail "the tray menu did not open (attempt $attempt)"
  sleep 0.2
  xdotool key Up Return  # the last item, "退出"
  if eventually ended; then break; fi
  xdotool key Escape
done
ended || fail "Exit did not end the program"
set +e
wait "$tegui_pid"
code=$?
set -e
tegui_pid=
[[ $code == 1 ]] || fail "Exit ended the program with $code"
if grep -q "Sanitizer" "$work/tegui.log"; then fail "a sanitizer report"; fi

# The next start opens the frame where and as large as it was, its title
# bar included: the stored rectangle is the outer frame and is read back as such.
"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!
eventually 1200 has_frame || fail "the frame did not open again"
frame=$(frame_window)
eventually painted || fail "the frame shows no page at the next start"
[[ $(geometry_of "$frame") == "$first_geometry" ]] ||
  fail "the frame opened at $(geometry_of "$frame"), not at $first_geometry as before"
echo "PASS"
