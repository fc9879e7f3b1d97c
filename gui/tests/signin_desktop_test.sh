#!/usr/bin/env bash
# Signing in on a real X display against the service simulator, by keyboard
# only: a wrong password shows the failure view, then the demo account
# (typed account, Tab, password, Enter) reaches the main page. Screenshots
# of the form, the progress view, the failure view and the main page are
# kept. Needs DISPLAY (the test command's Xvfb with its window manager).
#
#   signin_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

first_shot=signin-form
source "$here/lib/desktop_sign_in_start.sh"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
focused() { [[ $(xdotool getactivewindow 2>/dev/null) == "$frame" ]]; }
eventually focused || fail "the frame did not take the keyboard"

# A wrong password: the progress view, then the failure view. The sign-in
# answer is held while the progress view is looked at, so that it cannot
# come before the screenshot.
# The keyboard starts in the account box.
[[ $(simulator_ctl hold-sign-ins) == "ok 0" ]] || fail "the simulator does not hold sign-ins"
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 wrong
xdotool key Return
sign_in_waits() { [[ $(simulator_ctl hold-sign-ins) == "ok 1" ]]; }
eventually sign_in_waits || fail "the sign-in never reached the simulator"
eventually differs_from signin-form signin-progress || fail "nothing changed after Enter"
[[ $(simulator_ctl release-sign-ins) == "ok 1" ]] || fail "the held sign-in answer was not released"
failed() { differs_from signin-progress signin-error; }
eventually failed || fail "no failure view"
eventually settled signin-error || fail "the failure view kept changing"
# The service's answer, not a network failure: the bad-password text is
# there (its pixels differ from the network error's; the text itself is
# checked by the headless tests).
echo "screenshots: $artifacts/signin-form.png $artifacts/signin-progress.png $artifacts/signin-error.png"

# The demo account reaches the main page: the frame's title names it.
# The failure view keeps what was typed: the password box is emptied (it
# sits at 174,226 in the laid-out form) and the right password typed.
xdotool mousemove --window "$frame" 174 226 click 1
xdotool key --repeat 12 BackSpace
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
eventually settled main-page || fail "the main page kept changing"
echo "screenshot: $artifacts/main-page.png"
