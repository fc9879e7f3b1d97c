#!/usr/bin/env bash
# Writing an SMS on a real X display against the service simulator: the demo
# account signs in, "新信息" opens the compose window with the caret in the
# recipients box, one number is typed, a second recipient is picked from the
# pick list by a part of a name, a Chinese text is typed and Ctrl+Enter sends
# it. The window closes, and the simulator stored the text for both numbers.
# Positions come from the pages' layout at the windows' sizes (layout_probe).
# Screenshots are kept. Needs DISPLAY (the test command's Xvfb with its
# window manager).
#
#   compose_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder> <layout_probe>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4 probe=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

sent_log=$artifacts/compose-sent.log
rm -f "$sent_log"
simulator_options=(--sent-log "$sent_log")
first_shot=compose-signin
source "$here/lib/desktop_sign_in_start.sh"

# The compose window, found by its title. Under a locale that cannot spell
# it, the program gives a Chinese title only as _NET_WM_NAME (UTF-8), which
# xdotool's name search does not read: the program's windows are asked.
compose_window() {
  local window
  for window in $(xdotool search --onlyvisible --class tegui 2>/dev/null); do
    if LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -qF '= "发送信息 - Kilvo"'; then
      echo "$window"
      return
    fi
  done
}
has_compose() { [[ -n $(compose_window) ]]; }

# The middle of `selector` on page `page` laid out at the size of `window`,
# in the window's coordinates.
position() {
  local window=$1 page=$2 selector=$3 WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  "$probe" "$page" "$WIDTH" "$HEIGHT" "$selector" 2>/dev/null
}
click_at() {
  local window=$1 page=$2 selector=$3 at
  at=$(position "$window" "$page" "$selector") || fail "no place for $selector on page $page"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
}

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$(window_named '^Kilvo<demo>$')
# The probe lays the page out loaded: wait until the lists have loaded and
# the loading line is gone (two shots half a second apart agree).
still() {
  shoot main-a && sleep 0.5 && shoot main-b &&
    [[ $(compare -metric AE "$artifacts/main-a.png" "$artifacts/main-b.png" null: 2>&1 || true) == 0 ]]
}
open_compose() {
  eventually 60 still || true
  click_at "$frame" 1001 'button[btnid="2"]'
  eventually 60 has_compose
}
# A message the simulated phone brings in may move the page under the
# pointer: one more try.
open_compose || open_compose || fail "the compose window did not open"
rm -f "$artifacts/main-a.png" "$artifacts/main-b.png"
compose=$(compose_window)
xdotool windowactivate --sync "$compose" 2>/dev/null || true
shoot_compose() { import -window "$compose" "$artifacts/$1.png" 2>/dev/null; }
sleep 1

# The caret waits in the recipients box: a number and Enter make a chip.
xdotool type --delay 40 13800000001
xdotool key Return
sleep 0.5
# A part of a name opens the pick list on its matches after a pause; Down
# moves to the second match, Enter takes it.
xdotool type --delay 40 chen
sleep 1
shoot_compose compose-pick-list
echo "screenshot: $artifacts/compose-pick-list.png"
xdotool key Down
sleep 0.3
xdotool key Return
sleep 0.5

click_at "$compose" 1003 '#msg-txt'
sleep 0.3
# xdotool types a character outside the keymap by remapping a spare key;
# typed fast, a character can arrive as the one mapped before it. One at a
# time, with a pause, every character lands. xdotool reads the text in the
# locale's charset: UTF-8 whatever the test runs under.
characters=(周 末 的 聚 会 改 到 星 期 天 下 午 三 点)
for character in "${characters[@]}"; do
  LC_ALL=C.UTF-8 xdotool type --delay 120 "$character"
  sleep 0.1
done
text=$(printf '%s' "${characters[@]}")
sleep 1
shoot_compose compose-written
echo "screenshot: $artifacts/compose-written.png"

xdotool key ctrl+Return
gone() { ! has_compose; }
eventually 400 gone || fail "the compose window stayed open after the send"

stop_simulator
[[ -s $sent_log ]] || fail "the simulator wrote no sent messages"
grep -qxF "demo	13800000001	$text" "$sent_log" || fail "no message to the typed number stored"
picked=$(grep -F "	$text" "$sent_log" | grep -vF "	13800000001	" | cut -f2 || true)
[[ $(wc -l <<<"$picked") == 1 && $picked == +86* ]] || fail "no message to the picked contact stored: $picked"
echo "stored: 13800000001 and $picked"
