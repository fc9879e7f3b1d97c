#!/usr/bin/env bash
# The message list on a real X display against the service simulator: the
# demo account signs in by keyboard, the main page shows its conversations;
# the wheel over a row moves the list one item down and back up (the rows
# read from the window and the painted pixels both checked); the trash
# opens with its own buttons, which a checked row enables. Every position
# is taken from the program's layout probe (boxes written after each
# paint), never assumed. Screenshots of each step are kept. Needs DISPLAY
# (the test command's Xvfb with its window manager).
#
#   message_list_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

rows='#message-list [role=option]'
titles="$rows .from-title"
checks="$rows .check-panel"
all_button='button[btnid="16"][value="1"]'
trash_button='button[btnid="16"][value="5"]'
restore_button='button[btnid="108"]'
empty_button='button[btnid="109"]'
probe_select="#notifier ;; $rows ;; $titles ;; $checks ;; $all_button ;; $trash_button ;; \
$restore_button ;; $empty_button ;; .nav .range"

first_shot=messages-signin
source "$here/lib/desktop_sign_in_start.sh"

# The probe's line for match `index` of `selector` in the main frame:
# "x y width height<TAB>states<TAB>text".
probed() {
  local file
  file=$(grep -l -m1 $'^title\tKilvo<demo>$' "$probe"/window-*.txt 2>/dev/null | head -1) || return 1
  [[ -n $file ]] || return 1
  awk -F'\t' -v s="$1" -v i="${2:-0}" '$1 == s && $2 == i { print $3 "\t" $4 "\t" $5; found = 1 }
    END { exit !found }' "$file"
}
box_of() { probed "$@" | cut -f1; }
states_of() { probed "$@" | cut -f2; }
text_of() { probed "$@" | cut -f3; }
has_state() { [[ ,$(states_of "$1" "${3:-0}"), == *,$2,* ]]; }
shown() { probed "$1" "${2:-0}" >/dev/null && ! has_state "$1" hidden "${2:-0}"; }
# The middle of an element, for xdotool.
middle_of() {
  local x y w h
  read -r x y w h < <(box_of "$@") || return 1
  echo "$((x + w / 2)) $((y + h / 2))"
}
click_on() {
  local at
  at=$(middle_of "$@") || fail "no box for $*"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$frame" $at click 1
}
checked_rows() {
  local n=0 i=0
  while probed "$rows" "$i" >/dev/null; do
    if has_state "$rows" checked "$i"; then n=$((n + 1)); fi
    i=$((i + 1))
  done
  echo "$n"
}
top_is() { [[ $(text_of "$titles" 0) == "$1" ]]; }
# The pointer off the window, so that no row is hovered in a screenshot.
pointer_away() { xdotool mousemove 1200 780; }

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 take_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$taken_window
eventually 400 shown "$rows" 0 || fail "no conversation rows"
eventually 200 eval '! shown "#notifier"' || fail "the loading line stays: $(text_of '#notifier')"
has_state "$all_button" checked || fail "the conversations are not the folder shown"
eventually settled messages-main || fail "the window kept changing before messages-main"
echo "screenshot: $artifacts/messages-main.png"

# A shorter window: fewer rows fit and the scroll bar shows its thumb.
xdotool windowsize --sync "$frame" 350 460 2>/dev/null || xdotool windowsize "$frame" 350 460
pointer_away
eventually eval 'read -r _ y _ h < <(box_of "$rows" 5) && ((y + h > 420))' || fail "the short window was not laid out"
eventually settled messages-short || fail "the window kept changing before messages-short"
first=$(text_of "$titles" 0) second=$(text_of "$titles" 1)
[[ -n $first && -n $second ]] || fail "no row titles"
read -r row_x row_y row_w row_h < <(box_of "$rows" 0)
read -r _ next_y _ _ < <(box_of "$rows" 1)
step=$((next_y - row_y))

# One notch down over a row's text: the second item comes to the top.
# shellcheck disable=SC2046
xdotool mousemove --window "$frame" $(middle_of "$rows" 2) click 5
eventually top_is "$second" ||
  fail "the wheel over a row did not move the list: the top row is $(text_of "$titles" 0)"
# The row under the pointer is the one hovered, not the one that was there.
eventually eval 'has_state "$rows" hover 2 && ! has_state "$rows" hover 1' ||
  fail "the hover did not follow the rows under the pointer"
pointer_away
eventually settled messages-scrolled || fail "the window kept changing before messages-scrolled"
# What was painted moved up by one row: the rows below the first, before,
# are the rows from the top, now (the scroll bar beside them left out).
height=$((step * 3))
convert "$artifacts/messages-short.png" -crop "${row_w}x${height}+${row_x}+$((row_y + step))" +repage \
  "$probe/before.png"
convert "$artifacts/messages-scrolled.png" -crop "${row_w}x${height}+${row_x}+${row_y}" +repage \
  "$probe/after.png"
moved=$(compare -metric AE -fuzz 2% "$probe/before.png" "$probe/after.png" null: 2>&1 || true)
[[ $moved =~ ^[0-9]+$ ]] && ((moved < 20)) ||
  fail "the painted rows did not move up by one row ($moved pixels differ)"

# One notch up: back to the first item.
# shellcheck disable=SC2046
xdotool mousemove --window "$frame" $(middle_of "$rows" 1) click 4
eventually top_is "$first" || fail "the wheel up did not move the list back"
pointer_away
eventually settled messages-scrolled-back || fail "the window kept changing before messages-scrolled-back"
# The list's rows only: the phone's bars above them may change meanwhile.
for shot in messages-short messages-scrolled-back; do
  convert "$artifacts/$shot.png" -crop "${row_w}x${height}+${row_x}+${row_y}" +repage "$probe/$shot-rows.png"
done
[[ $(compare -metric AE -fuzz 2% "$probe/messages-short-rows.png" "$probe/messages-scrolled-back-rows.png" \
  null: 2>&1 || true) == 0 ]] || fail "the list scrolled back does not look as it did"
echo "screenshots: $artifacts/messages-short.png $artifacts/messages-scrolled.png"

# The trash, with its restore and empty buttons; a checked row enables them.
xdotool windowsize "$frame" 350 680
eventually eval 'read -r _ y _ h < <(box_of "$rows" 8) && ((y + h > 560))' || fail "the tall window was not laid out"
click_on "$trash_button"
eventually eval 'has_state "$trash_button" checked && ! has_state "$all_button" checked && shown "$restore_button"' ||
  fail "the trash did not open: $(states_of "$trash_button")"
eventually shown "$rows" 0 || fail "the trash shows no rows"
[[ $(checked_rows) == 0 ]] || fail "rows are checked in the trash before any was"
has_state "$restore_button" disabled || fail "restore is enabled with nothing checked"
pointer_away
eventually settled messages-trash || fail "the window kept changing before messages-trash"
click_on "$checks" 0
eventually eval '[[ $(checked_rows) == 1 ]] && has_state "$rows" checked 0' || fail "checking the first row did not check it alone"
eventually eval '! has_state "$restore_button" disabled' || fail "a checked row did not enable restore"
has_state "$trash_button" checked || fail "the folder changed"
shown "$empty_button" || fail "the trash's empty button is not shown"
pointer_away
eventually settled messages-trash-checked || fail "the window kept changing before messages-trash-checked"
echo "screenshots: $artifacts/messages-trash.png $artifacts/messages-trash-checked.png"
