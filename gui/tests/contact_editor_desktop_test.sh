#!/usr/bin/env bash
# The contacts manager on a real X display against the service simulator:
# the demo account signs in, the contacts panel's "添加" opens the manager
# on a new contact, which is typed, saved (the simulator's address book gets
# it and the form shows it stored), deleted after the confirmation (the
# reminder offers 恢复) and restored. Screenshots of each step are kept.
# Positions come from the pages' style sheets (named below), so that a
# change of layout shows up as a failed step rather than a wrong click.
# Needs DISPLAY (the test command's Xvfb with its window manager).
#
#   contact_editor_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

first_shot=contacts-signin
source "$here/lib/desktop_sign_in_start.sh"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$(window_named '^Kilvo<demo>$')
sleep 2
shoot contacts-main

# The notification bar (26 px, yellow, below the 28 px header) pushes the
# main page down while it shows, as it does during the synchronisation.
down() {
  shoot contacts-now
  if [[ $(convert "$artifacts/contacts-now.png" -format '%[hex:p{5,40}]' info:) == FFF6CC* ]]; then
    echo 26
  else
    echo 0
  fi
}
# The contacts tab (page 1001's tab strip below the header: 短信 then 通讯录).
xdotool mousemove --window "$frame" 88 $((41 + $(down))) click 1
eventually differs_from contacts-main contacts-panel || fail "the contacts panel did not open"
sleep 1
shoot contacts-panel

# "添加" (the toolbar's first button) opens the manager on a new contact,
# with the focus in the family name.
xdotool mousemove --window "$frame" 26 $((71 + $(down))) click 1
eventually has_window '^管理通讯录 - Kilvo$' || fail "the contacts manager did not open"
manager=$(window_named '^管理通讯录 - Kilvo$')
shoot_manager() { import -window "$manager" "$artifacts/$1.png" 2>/dev/null; }
sleep 1
shoot_manager contacts-manager-new
xdotool windowactivate --sync "$manager" 2>/dev/null || true
xdotool type --delay 40 Test
xdotool key Tab
xdotool type --delay 40 Walker
sleep 0.5
shoot_manager contacts-manager-typed

# The first mobile row (contact_list.css: the form starts at 201 + 14 px,
# labels 48 px, the kind select 86 px; rows below the 44 px head).
xdotool mousemove --window "$manager" 450 127 click 1
xdotool type --delay 40 13912345678
sleep 0.3
shoot_manager contacts-manager-before-save
# Save (the action bar's first button): the bar goes once the form is saved.
xdotool mousemove --window "$manager" 242 18 click 1
manager_differs() {
  shoot_manager "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) != 0 ]]
}
eventually manager_differs contacts-manager-before-save contacts-manager-saved || fail "saving changed nothing"
sleep 1
shoot_manager contacts-manager-saved
# Delete (the head's right button) asks first: "Yes" is the box's right
# button, on its bottom row.
xdotool mousemove --window "$manager" 542 18 click 1
eventually has_window '^删除$' || fail "deleting did not ask"
import -window root "$artifacts/contacts-manager-confirm.png"
box=$(window_named '^删除$')
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --window "$box" $((WIDTH * 3 / 4)) $((HEIGHT - 16)) click 1
no_box() { ! has_window '^删除$'; }
eventually no_box || fail "the confirmation stayed"
sleep 1
shoot_manager contacts-manager-deleted
# 恢复 in the reminder (contact_list.css: above the form, 14 px in, 10 px
# padding, after the name and " 已删除. ") creates the contact again; the list
# selects it and the form shows it.
xdotool mousemove --window "$manager" 343 22 click 1
eventually manager_differs contacts-manager-deleted contacts-manager-restored || fail "恢复 changed nothing"
sleep 1
shoot_manager contacts-manager-restored
[[ $(compare -metric AE -fuzz 2% "$artifacts/contacts-manager-saved.png" "$artifacts/contacts-manager-restored.png" null: 2>&1 || true) -lt 2000 ]] ||
  fail "the restored contact does not show as it was saved"

# Another contact from the list (rows of 31 px below the 35 px search box;
# the restored contact is the first): a note typed and saved shows
# "已保存" with 恢复, which takes the note away again.
xdotool mousemove --window "$manager" 100 $((35 + 31 + 15)) click 1
eventually manager_differs contacts-manager-restored contacts-manager-picked || fail "picking a row changed nothing"
sleep 0.5
shoot_manager contacts-manager-picked
xdotool mousemove --window "$manager" 420 460 click 1
xdotool type --delay 40 "call after 6pm"
xdotool mousemove --window "$manager" 242 18 click 1
eventually manager_differs contacts-manager-picked contacts-manager-edited || fail "saving the note changed nothing"
sleep 1
shoot_manager contacts-manager-edited

# The main page's way in: the context menu of a contact in the grouped panel
# (its first group expanded, its first contact) asks for "编辑", and the
# manager shows that contact.
xdotool mousemove --window "$frame" 60 $((131 + $(down))) click 1
sleep 1
at=$((162 + $(down)))
xdotool mousemove --window "$frame" 100 $at click 3
sleep 0.5
xdotool mousemove --window "$frame" 112 $((at + 27)) click 1
eventually manager_differs contacts-manager-edited contacts-manager-from-main || fail "编辑 did not reach the manager"
sleep 1
shoot_manager contacts-manager-from-main

echo "screenshots: $artifacts/contacts-manager-typed.png $artifacts/contacts-manager-saved.png" \
  "$artifacts/contacts-manager-deleted.png $artifacts/contacts-manager-restored.png" \
  "$artifacts/contacts-manager-edited.png $artifacts/contacts-manager-from-main.png"
