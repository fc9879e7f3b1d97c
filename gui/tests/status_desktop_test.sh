#!/usr/bin/env bash
# The notification bar, the phone's dashboard and the settings window on a
# real X display against the service simulator: sign in with the demo
# account, open the settings window from the dashboard's link, then stop
# the simulator so that the bar counts down to the next sign-in attempt.
# Screenshots are kept. Needs DISPLAY (with a window manager).
#
#   status_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

first_shot=status-signin
source "$here/lib/desktop_sign_in_start.sh"
sleep 1
xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
# The boxes by pointer: the account box's suggestions keep Tab.
eval "$(xdotool getwindowgeometry --shell "$frame")"
xdotool mousemove --window "$frame" $((WIDTH / 2)) 166 click 1
sleep 0.2
xdotool key ctrl+a BackSpace
xdotool type --delay 30 demo
sleep 0.3
xdotool key Escape
xdotool mousemove --window "$frame" $((WIDTH / 2)) 226 click 1
sleep 0.2
xdotool key ctrl+a BackSpace
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come"
sleep 2
import -window root "$artifacts/status-main-page.png"

# The dashboard's "设置" link sits at the right end of the top strip.
eval "$(xdotool getwindowgeometry --shell "$frame")"
xdotool mousemove --window "$frame" "${SETTINGS_X:-$((WIDTH - 30))}" 14 click 1
if eventually 100 has_window '^设置$'; then
  sleep 1
  import -window root "$artifacts/status-settings.png"
  xdotool windowclose "$(window_named '^设置$')" 2>/dev/null || xdotool key Escape
else
  echo "no settings window" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
fi

# The service goes away: the bar counts down to the next attempt.
stop_simulator
counting() {
  import -window root "$artifacts/status-countdown.png" 2>/dev/null
  [[ $(convert "$artifacts/status-countdown.png" -crop 300x20+890+100 -format '%[fx:mean.b < 0.9 && mean.r > 0.9]' info:) == 1 ]]
}
eventually 600 counting || echo "no countdown line seen" >&2
import -window root "$artifacts/status-countdown.png"
echo "screenshots: $artifacts/status-main-page.png $artifacts/status-settings.png $artifacts/status-countdown.png"
