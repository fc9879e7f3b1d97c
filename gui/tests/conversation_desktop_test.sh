#!/usr/bin/env bash
# A conversation on a real X display against the service simulator: the
# demo account signs in by keyboard, a click on the first conversation of
# the main page's list opens its window, a reply typed in the composer goes
# out, its bubble shows at the bottom of the column and changes state when
# the simulated phone reports (delivered or, now and then, returned as
# failed). Every position is taken from the program's layout probe (boxes
# written after each paint). Screenshots are kept. Needs DISPLAY (with a
# window manager).
#
#   conversation_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

rows='#message-list [role=option] .message-txt'
text_box='#message-input-panel plaintext'
send_button='#message-input-panel button[btnid="100"]'
bubbles='#message-view-panel > .message'
column='#thread-panel'
probe_select="#notifier ;; $rows ;; $text_box ;; $send_button ;; $bubbles ;; $column"

first_shot=conversation-signin
source "$here/lib/desktop_sign_in_start.sh"

# The probe's line for match `index` of `selector` in the window whose title
# matches `title`: "x y width height<TAB>states<TAB>text".
probed() {
  local title=$1 file
  file=$(grep -l -m1 -E "^title	$title" "$probe"/window-*.txt 2>/dev/null | head -1) || return 1
  [[ -n $file ]] || return 1
  awk -F'\t' -v s="$2" -v i="${3:-0}" '$1 == s && $2 == i { print $3 "\t" $4 "\t" $5; found = 1 }
    END { exit !found }' "$file"
}
box_of() { probed "$@" | cut -f1; }
text_of() { probed "$@" | cut -f3; }
shown() { probed "$@" >/dev/null && [[ ,$(probed "$@" | cut -f2), != *,hidden,* ]]; }
middle_of() {
  local x y w h
  read -r x y w h < <(box_of "$@") || return 1
  echo "$((x + w / 2)) $((y + h / 2))"
}
# The number of matches of `selector` in the window.
count_of() {
  local n=0
  while probed "$1" "$2" "$n" >/dev/null; do n=$((n + 1)); done
  echo "$n"
}

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 take_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$taken_window
main='Kilvo<demo>$'
eventually 400 shown "$main" "$rows" 0 || fail "no conversation rows"
eventually 200 eval '! shown "$main" "#notifier"' || fail "the loading line stays: $(text_of "$main" '#notifier')"
eventually settled conversation-main || fail "the window kept changing before conversation-main"

# The first conversation of the list.
at=$(middle_of "$main" "$rows" 0) || fail "no box for the first row"
# shellcheck disable=SC2086
xdotool mousemove --window "$frame" $at click 1
eventually 200 take_window '的短信$' || fail "no conversation window opened from the list"
window=$taken_window
conversation='与 .* 的短信$'
eventually 200 eval '(($(count_of "$conversation" "$bubbles") > 0))' || fail "no bubbles in the conversation"
shot() { import -window "$window" "$artifacts/$1.png" 2>/dev/null; }
# The newest bubble is at the bottom of the column, in sight.
newest_in_sight() {
  local n cx cy cw ch x y w h
  n=$(count_of "$conversation" "$bubbles")
  read -r cx cy cw ch < <(box_of "$conversation" "$column") || return 1
  read -r x y w h < <(box_of "$conversation" "$bubbles" $((n - 1))) || return 1
  ((y + h <= cy + ch && y >= cy))
}
# What the column and its last bubble's boxes are, for a failure.
boxes() {
  local n
  n=$(count_of "$conversation" "$bubbles")
  echo "column $(box_of "$conversation" "$column"), bubble $((n - 1)) of $n $(box_of "$conversation" "$bubbles" $((n - 1)))"
}
eventually 100 newest_in_sight || { shot conversation-failed; fail "the newest bubble is not in sight: $(boxes)"; }
eventually settled conversation-open shot || fail "the window kept changing before conversation-open"
echo "screenshot: $artifacts/conversation-open.png"

# A reply through the composer.
before=$(count_of "$conversation" "$bubbles")
at=$(middle_of "$conversation" "$text_box") || fail "no box for the composer"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $at click 1
sleep 0.3
xdotool type --delay 30 "OK, see you at 7"
eventually settled conversation-typed shot || fail "the window kept changing before conversation-typed"
at=$(middle_of "$conversation" "$send_button") || fail "no box for the send button"
# The phone holds the send until the "sending" bubble has been looked at.
simulator_ctl hold-sends >/dev/null || fail "the simulator's control did not take hold-sends"
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $at click 1
eventually 100 eval '(($(count_of "$conversation" "$bubbles") == before + 1))' || fail "no bubble for the reply"
last=$((before))
[[ $(text_of "$conversation" "$bubbles" "$last") == *"OK, see you at 7"* ]] ||
  fail "the last bubble is not the reply: $(text_of "$conversation" "$bubbles" "$last")"
eventually 100 newest_in_sight || { shot conversation-failed; fail "the reply's bubble is not in sight: $(boxes)"; }
xdotool mousemove 1200 780
eventually settled conversation-sending shot || fail "the window kept changing before conversation-sending"
# The reply's bubble alone, so that nothing else that repaints (the send
# button losing the pointer) counts as its change.
read -r bx by bw bh < <(box_of "$conversation" "$bubbles" "$last") || fail "no box for the reply's bubble"
bubble_shot() { import -window "$window" -crop "${bw}x${bh}+${bx}+${by}" +repage "$artifacts/$1.png" 2>/dev/null; }
bubble_shot conversation-bubble-sending
bubble_changed() {
  bubble_shot conversation-bubble-sent &&
    [[ $(compare -metric AE "$artifacts/conversation-bubble-sending.png" "$artifacts/conversation-bubble-sent.png" \
      null: 2>&1 || true) != 0 ]]
}
released=$(simulator_ctl release-sends) || fail "the simulator's control did not take release-sends: $released"
# Delivered or returned as failed: the bubble's look changes.
eventually 400 bubble_changed ||
  fail "the bubble's state never changed after the phone was let deliver the send ($released)"
eventually settled conversation-sent shot || fail "the window kept changing before conversation-sent"
echo "screenshots: $artifacts/conversation-sending.png $artifacts/conversation-sent.png"
