#!/usr/bin/env bash
# Writing an SMS on a real X display against the service simulator: the demo
# account signs in, "新信息" opens the compose window with the caret in the
# recipients box, one number is typed, a second recipient is picked from the
# pick list by a part of a name (Down, then Enter), a Chinese text is typed
# and Ctrl+Enter sends it. The window closes, and the simulator stored the
# text for both numbers. Every position and what the window shows are read
# from the program's layout probe (boxes written after each paint).
# Screenshots are kept. Needs DISPLAY (the test command's Xvfb with its
# window manager).
#
#   compose_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

compose_title='发送信息 - Kilvo'
new_button='button[btnid="2"]'
picks='#contact-editor>popup [role=option]'
chips='#to-box > .addr'
probe_select="#notifier ;; $new_button ;; $picks ;; $chips ;; #msg-txt ;; #char-count ;; \
#addr-count"

sent_log=$artifacts/compose-sent.log
rm -f "$sent_log"
simulator_options=(--sent-log "$sent_log")
first_shot=compose-signin
source "$here/lib/desktop_sign_in_start.sh"
# Keys this test maps for its characters, given back when it ends: the X
# server is shared with the tests that come after.
mapped_keys=()
unmap_keys() {
  local key
  for key in "${mapped_keys[@]}"; do xmodmap -e "keycode $key =" 2>/dev/null || true; done
}
trap 'unmap_keys; cleanup' EXIT

# The probe's line for match `index` of `selector` in the window titled
# `title`: "x y width height<TAB>states<TAB>text".
probed() {
  local file
  file=$(grep -l -m1 -F -x "title	$1" "$probe"/window-*.txt 2>/dev/null | head -1) || return 1
  [[ -n $file ]] || return 1
  awk -F'\t' -v s="$2" -v i="${3:-0}" '$1 == s && $2 == i { print $3 "\t" $4 "\t" $5; found = 1 }
    END { exit !found }' "$file"
}
main_probed() { probed 'Kilvo<demo>' "$@"; }
compose_probed() { probed "$compose_title" "$@"; }
text_of() { "$1" "${@:2}" | cut -f3; }
has_state() { [[ ,$("$1" "$2" "${4:-0}" | cut -f2), == *,$3,* ]]; }
shown() { "$1" "$2" "${3:-0}" >/dev/null && ! has_state "$1" "$2" hidden "${3:-0}"; }
# Clicks the middle of an element of the window `window` (probed by `which`).
click_on() {
  local window=$1 which=$2 x y w h
  read -r x y w h < <("$which" "${@:3}" | cut -f1) || fail "no box for ${*:3}"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}
# The compose window, found by its title. Under a locale that cannot spell
# it, the program gives a Chinese title only as _NET_WM_NAME (UTF-8), which
# xdotool's name search does not read: the program's windows are asked.
compose_window() {
  local window
  for window in $(xdotool search --onlyvisible --class tegui 2>/dev/null); do
    if LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -qF "= \"$compose_title\""; then
      echo "$window"
      return
    fi
  done
}
has_compose() { [[ -n $(compose_window) ]]; }

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 take_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$taken_window

# "新信息" would move under a line of the bar coming or going (the quiet
# phone sends none): aimed anew when a click missed.
open_compose() {
  eventually 400 shown main_probed "$new_button" || fail "the main page shows no $new_button"
  eventually 200 eval '! shown main_probed "#notifier"' || true
  click_on "$frame" main_probed "$new_button"
  eventually 60 has_compose
}
open_compose || open_compose || open_compose || fail "the compose window did not open"
compose=$(compose_window)
xdotool windowactivate --sync "$compose" 2>/dev/null || true
shoot_compose() { import -window "$compose" "$artifacts/$1.png" 2>/dev/null; }
eventually shown compose_probed '#msg-txt' || fail "the compose page is not painted"

# The caret waits in the recipients box: a number and Enter make a chip.
xdotool type --delay 40 13800000001
xdotool key Return
eventually eval '[[ $(text_of compose_probed "$chips" 0) == "<13800000001>" ]]' ||
  fail "the typed number made no chip: $(text_of compose_probed "$chips" 0)"
# A part of a name opens the pick list on its matches after a pause; Down
# moves to the second match, Enter takes it.
xdotool type --delay 40 chen
eventually shown compose_probed "$picks" 1 || fail "the pick list did not open on the matches"
picked=$(text_of compose_probed "$picks" 1)
[[ $picked == 陈*'<+86'*'>' ]] || fail "the pick list's second row is not a name with its number: $picked"
has_state compose_probed "$picks" checked 0 || fail "the first match is not the current row"
shoot_compose compose-pick-list
echo "screenshot: $artifacts/compose-pick-list.png"
xdotool key Down
eventually has_state compose_probed "$picks" checked 1 || fail "Down did not move to the second row"
xdotool key Return
eventually eval '[[ $(text_of compose_probed "$chips" 1) == "$picked" ]]' ||
  fail "the picked contact made no chip: $(text_of compose_probed "$chips" 1)"
shown compose_probed "$picks" 0 && fail "the pick list stayed open"
[[ $(text_of compose_probed '#addr-count') == 2 ]] || fail "the count is not 2"
picked_number=${picked##*<}
picked_number=${picked_number%>}

click_on "$compose" compose_probed '#msg-txt'
# xdotool types a character outside the keymap by mapping a spare key to it
# for the moment of the press; a busy program reads the press after the
# mapping is gone and the character is lost. So every character gets a spare
# key of its own for the rest of the test, and each press is seen counted
# before the next.
characters=(周 末 的 聚 会 改 到 星 期 天 下 午 三 点)
spare_keys=($(xmodmap -pke | awk 'NF == 3 { print $2 }'))
((${#spare_keys[@]} >= ${#characters[@]})) || fail "the keymap has ${#spare_keys[@]} spare keys"
keysyms=()
for i in "${!characters[@]}"; do
  keysyms+=("$(LC_ALL=C.UTF-8 printf 'U%04X' "'${characters[$i]}")")
  mapped_keys+=("${spare_keys[$i]}")
  xmodmap -e "keycode ${spare_keys[$i]} = ${keysyms[$i]}"
done
for i in "${!characters[@]}"; do
  before=$(text_of compose_probed "#char-count")
  xdotool key "${keysyms[$i]}"
  eventually eval '[[ $(text_of compose_probed "#char-count") != "$before" ]]' ||
    fail "typing ${characters[$i]} left the counter at $before"
done
text=$(printf '%s' "${characters[@]}")
# Fourteen Chinese characters leave 56 of one SMS (the text itself is checked
# where the simulator stored it).
eventually eval '[[ $(text_of compose_probed "#char-count") == 56 ]]' ||
  fail "the counter shows $(text_of compose_probed '#char-count') left, not 56"
shoot_compose compose-written
echo "screenshot: $artifacts/compose-written.png"

xdotool key ctrl+Return
gone() { ! has_compose; }
eventually 400 gone || fail "the compose window stayed open after the send"

stop_simulator
[[ -s $sent_log ]] || fail "the simulator wrote no sent messages"
grep -qxF "demo	13800000001	$text" "$sent_log" || fail "no message to the typed number stored"
grep -qxF "demo	$picked_number	$text" "$sent_log" || fail "no message to the picked $picked_number stored"
echo "stored: 13800000001 and $picked_number"
