#!/usr/bin/env bash
# The program on a real X display against the service simulator: the frame
# opens on the sign-in page (a screenshot is kept), the close box hides it
# and the program runs on, a second start shows it again and ends with 0,
# and Exit from the tray menu ends the program with 1 and no sanitizer
# report. Needs DISPLAY (the test command's Xvfb with its window manager).
#
#   desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

work=$(mktemp -d)
tray_pid= tegui_pid=
stop_process() {
  if [[ -n $1 ]]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop_process "$tegui_pid"
  stop_process "$tray_pid"
  stop_simulator
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- tegui output" >&2
  cat "$work/tegui.log" >&2 || true
  exit 1
}
# Polls a condition (a command, run anew each time) for up to ten seconds.
eventually() {
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artifacts"
chmod 700 "$XDG_RUNTIME_DIR"

# A notification area for the tray icon.
trayer --edge top --align right --widthtype pixel --width 96 --height 24 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
start_simulator "$devservice" "$work/ports" --data "$data" --demo

"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!

frame_window() { xdotool search --onlyvisible --name '^Kilvo$' 2>/dev/null | head -1; }
has_frame() { [[ -n $(frame_window) ]]; }
eventually has_frame || fail "the frame did not open"
frame=$(frame_window)
map_state_is() { [[ $(xwininfo -id "$frame" | awk '/Map State:/ { print $3 }') == "$1" ]]; }

# The sign-in page is painted: the screenshot is not one flat colour.
shot=$artifacts/tegui-sign-in.png
painted() {
  import -window "$frame" "$shot" 2>/dev/null &&
    [[ $(convert "$shot" -format '%[fx:standard_deviation > 0.02]' info:) == 1 ]]
}
eventually painted || fail "the frame shows no page"
echo "screenshot: $shot"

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

# Exit from the tray menu: the icon is the program's other visible window.
tray_icon() {
  for w in $(xdotool search --onlyvisible --class '^Tegui$' 2>/dev/null); do
    [[ $w != "$frame" ]] && { echo "$w"; return; }
  done
}
has_tray_icon() { [[ -n $(tray_icon) ]]; }
eventually has_tray_icon || fail "no tray icon"
xdotool mousemove --window "$(tray_icon)" 4 4 click 3
menu_open() { [[ -n $(xdotool search --onlyvisible --class '^Tegui$' 2>/dev/null | grep -vx "$frame" | grep -vx "$(tray_icon)") ]]; }
eventually menu_open || fail "the tray menu did not open"
xdotool key Up Return  # the last item, "退出"
set +e
for _ in $(seq 200); do kill -0 "$tegui_pid" 2>/dev/null || break; sleep 0.05; done
wait "$tegui_pid"
code=$?
set -e
tegui_pid=
[[ $code == 1 ]] || fail "Exit ended the program with $code"
if grep -q "Sanitizer" "$work/tegui.log"; then fail "a sanitizer report"; fi
echo "PASS"
