#!/usr/bin/env bash
# The contacts manager on a real X display against the service simulator:
# the demo account signs in, the contacts panel's "添加" opens the manager
# on a new contact, which is typed and saved (the list selects it), deleted
# after the confirmation (the bar above the form offers 恢复) and restored;
# another contact picked from the list gets a note, saved with "已保存";
# last, "编辑" from a contact's menu on the main page shows that contact in
# the manager. Every position is taken from the program's layout probe
# (boxes written after each paint), and what the windows show is read from
# it too. Screenshots of each step are kept. Needs DISPLAY (the test
# command's Xvfb with its window manager).
#
#   contact_editor_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

main_title='Kilvo<demo>'
manager_title='管理通讯录 - Kilvo'
contacts_tab='.tab-strip li[panel=contacts]'
add_button='#contact-ctrl button[btnid="63"]'
groups='#contact-group-list [role=options]'
members='#contact-group-list [role=option]'
edit_item='#cm-contact-list li[id="2"]'
rows='#contact-list [role=option]'
save_button='#contact-form button[btnid="400"]'
delete_button='#contact-form button[btnid="403"]'
reminder='#reminder-popup'
undo_link='#reminder-popup a'
probe_select="$contacts_tab ;; $add_button ;; $groups ;; $members ;; $edit_item ;; \
$rows ;; #f-lastname ;; #f-firstname ;; #f-mobile input[type=text] ;; #f-note plaintext ;; $save_button ;; \
$delete_button ;; $reminder ;; $undo_link ;; #busy-mask"

first_shot=contacts-signin
source "$here/lib/desktop_sign_in_start.sh"

# The probe's line for match `index` of `selector` in the window titled
# `title`: "x y width height<TAB>states<TAB>text".
probed() {
  local title=$1 selector=$2 index=${3:-0} file
  file=$(grep -l -x -F $'title\t'"$title" "$probe"/window-*.txt 2>/dev/null | head -1) || return 1
  [[ -n $file ]] || return 1
  awk -F'\t' -v s="$selector" -v i="$index" '$1 == s && $2 == i { print $3 "\t" $4 "\t" $5; found = 1 }
    END { exit !found }' "$file"
}
box_of() { probed "$@" | cut -f1; }
states_of() { probed "$@" | cut -f2; }
text_of() { probed "$@" | cut -f3; }
has_state() { [[ ,$(states_of "$1" "$2" "${4:-0}"), == *,$3,* ]]; }
shown() { probed "$1" "$2" "${3:-0}" >/dev/null && ! has_state "$1" "$2" hidden "${3:-0}"; }
# Clicks the middle of an element: click_in <window> <title> <selector> [index] [button].
click_in() {
  local window=$1 title=$2 selector=$3 index=${4:-0} button=${5:-1} x y w h
  read -r x y w h < <(box_of "$title" "$selector" "$index") || fail "no box for $selector in $title"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click "$button"
}
# The text of the list's checked row in the manager.
checked_row() {
  local i=0
  while probed "$manager_title" "$rows" "$i" >/dev/null; do
    if has_state "$manager_title" "$rows" checked "$i"; then
      text_of "$manager_title" "$rows" "$i"
      return 0
    fi
    i=$((i + 1))
  done
  return 1
}
checked_is() { [[ $(checked_row) == "$1" ]]; }
reminder_is() { shown "$manager_title" "$reminder" && [[ $(text_of "$manager_title" "$reminder") == "$1" ]]; }
reminder_gone() { ! shown "$manager_title" "$reminder"; }
shoot_manager() { import -window "$manager" "$artifacts/$1.png" 2>/dev/null; }

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 take_window "^$main_title\$" || fail "the main page did not come (title)"
frame=$taken_window
eventually shown "$main_title" "$contacts_tab" || fail "the main page has no contacts tab"
click_in "$frame" "$main_title" "$contacts_tab"
eventually shown "$main_title" "$groups" || fail "the contacts panel shows no groups"
eventually settled contacts-panel || fail "the window kept changing before contacts-panel"

# "添加" opens the manager on a new contact, the focus in the family name.
click_in "$frame" "$main_title" "$add_button"
eventually take_window "^$manager_title\$" || fail "the contacts manager did not open"
manager=$taken_window
eventually shown "$manager_title" '#f-lastname' || fail "the manager shows no form"
eventually shown "$manager_title" "$save_button" || fail "a new contact shows no save button"
xdotool windowactivate --sync "$manager" 2>/dev/null || true
xdotool type --delay 40 Test
xdotool key Tab
xdotool type --delay 40 Walker
click_in "$manager" "$manager_title" '#f-mobile input[type=text]'
xdotool type --delay 40 13912345678
eventually settled contacts-manager-typed shoot_manager || fail "the window kept changing before contacts-manager-typed"

# Saved: the list selects the new contact and the save bar goes.
click_in "$manager" "$manager_title" "$save_button"
eventually checked_is TestWalker || fail "the list did not select the saved contact"
eventually eval '! shown "$manager_title" "$save_button"' || fail "the save bar stayed"
eventually settled contacts-manager-saved shoot_manager || fail "the window kept changing before contacts-manager-saved"

# Delete asks first: "Yes" is the box's right button, on its bottom row.
click_in "$manager" "$manager_title" "$delete_button"
eventually take_window '^删除$' || fail "deleting did not ask"
import -window root "$artifacts/contacts-manager-confirm.png"
box=$taken_window
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --window "$box" $((WIDTH * 3 / 4)) $((HEIGHT - 16)) click 1
eventually reminder_is 'TestWalker 已删除. 恢复' || fail "no 已删除 reminder: $(text_of "$manager_title" "$reminder")"
eventually eval '! checked_is TestWalker' || fail "the deleted contact is still selected"
eventually settled contacts-manager-deleted shoot_manager || fail "the window kept changing before contacts-manager-deleted"

# 恢复 creates it again; the list selects it and the form shows it.
click_in "$manager" "$manager_title" "$undo_link"
eventually checked_is TestWalker || fail "恢复 did not bring the contact back"
eventually reminder_gone || fail "the reminder stayed after 恢复"
eventually settled contacts-manager-restored shoot_manager || fail "the window kept changing before contacts-manager-restored"

# Another contact from the list: a note typed and saved shows "已保存".
click_in "$manager" "$manager_title" "$rows" 1
picked=$(text_of "$manager_title" "$rows" 1)
eventually checked_is "$picked" || fail "picking $picked did not select it"
sleep 0.3
click_in "$manager" "$manager_title" '#f-note plaintext'
xdotool type --delay 40 "call after 6pm"
eventually shown "$manager_title" "$save_button" || fail "typing a note shows no save button"
click_in "$manager" "$manager_title" "$save_button"
eventually reminder_is "$picked 已保存. 恢复" || fail "no 已保存 reminder: $(text_of "$manager_title" "$reminder")"
eventually settled contacts-manager-edited shoot_manager || fail "the window kept changing before contacts-manager-edited"

# The main page's way in: "编辑" from the menu of a contact in the grouped
# panel (its first group opened, its first contact) shows that contact.
click_in "$frame" "$main_title" "$groups" 0
eventually shown "$main_title" "$members" || fail "the first group did not open"
wanted=$(text_of "$main_title" "$members" 0)
click_in "$frame" "$main_title" "$members" 0 3
eventually shown "$main_title" "$edit_item" || fail "the contact's menu did not open"
click_in "$frame" "$main_title" "$edit_item"
eventually checked_is "$wanted" || fail "编辑 did not show $wanted in the manager"
eventually settled contacts-manager-from-main shoot_manager || fail "the window kept changing before contacts-manager-from-main"
echo "screenshots: $artifacts/contacts-manager-typed.png $artifacts/contacts-manager-saved.png" \
  "$artifacts/contacts-manager-deleted.png $artifacts/contacts-manager-restored.png" \
  "$artifacts/contacts-manager-edited.png $artifacts/contacts-manager-from-main.png"
