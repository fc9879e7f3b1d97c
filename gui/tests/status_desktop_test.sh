#!/usr/bin/env bash
# The notification bar, the spam toast and the settings window on a real X
# display against the service simulator: sign in with the demo account by
# keyboard, see the toast of the demo phone's first message (a spam one),
# open the settings window from the dashboard's link and fill in a proxy
# (closed without saving), then stop the simulator so that the bar counts
# down to the next sign-in attempt. Where to click comes from the pages'
# own layout (layout_probe). Screenshots are kept. Needs DISPLAY (with a
# window manager).
#
#   status_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder> <layout_probe>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4 probe=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

# The demo phone's first message, a spam one, comes once the main page is up.
export KILVO_DEMO_FIRST_SPAM_MS=8000
# A notification area for the tray icon, there before the program starts.
trayer --edge top --align right --widthtype pixel --width 96 --height 24 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
first_shot=status-signin
source "$here/lib/desktop_sign_in_start.sh"
trap 'cleanup; kill "$tray_pid" 2>/dev/null || true' EXIT

# The tray icon is the program's window inside the notification area; its
# menu is the program's window typed as a popup menu.
tray_icon() {
  local area
  for area in $(xdotool search --class '^trayer$' 2>/dev/null); do
    xwininfo -tree -id "$area" | awk '/\("tegui" "Tegui"\)/ { print $1; exit }'
  done | head -1
}
has_tray_icon() { [[ -n $(tray_icon) ]]; }
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --class '^Tegui$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && return 0
  done
  return 1
}
menu_closed() { ! menu_open; }
# Opens the tray menu, keeps a screenshot and closes it again.
shoot_tray_menu() {
  eventually has_tray_icon || fail "no tray icon"
  xdotool mousemove 0 400 sleep 0.1 mousemove --window "$(tray_icon)" 4 4 sleep 0.1 click 3
  eventually menu_open || fail "the tray menu did not open"
  sleep 0.5
  import -window root "$artifacts/$1.png"
  xdotool key Escape
  eventually menu_closed || fail "the tray menu did not close"
}
# Signed out: "登出" is grayed.
shoot_tray_menu status-tray-signed-out

# Clicks the middle of `selector` as page `page` lays it out in `window`.
click_element() {
  local window=$1 page=$2 selector=$3 box
  eval "$(xdotool getwindowgeometry --shell "$window")"
  box=$("$probe" "$page" "$WIDTH" "$HEIGHT" "$selector" 2>/dev/null || true)
  [[ -n $box && $box != missing ]] || fail "page $page lays out no $selector"
  read -r x y w h <<<"$box"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
# The keyboard starts in the account box.
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come"
sleep 2
import -window root "$artifacts/status-main-page.png"
# Signed in: "登出" can be chosen.
shoot_tray_menu status-tray-signed-in

# The toast slides up over the bottom right corner.
eventually 400 has_window '^ToastWnd$' || fail "no spam toast"
sleep 1
import -window root "$artifacts/status-toast.png"

# The dashboard's "设置" link opens the settings window.
xdotool windowactivate --sync "$frame" 2>/dev/null || true
click_element "$frame" 1001 '#dashboard a[btnid=10]'
eventually 100 has_window '^设置$' || fail "the dashboard's link opened no settings window"
settings=$(window_named '^设置$')
xdotool windowactivate --sync "$settings" 2>/dev/null || true
sleep 0.5
click_element "$settings" 1006 '#f-use-proxy'
sleep 0.2
click_element "$settings" 1006 '#f-proxy-host'
xdotool type --delay 30 127.0.0.1
click_element "$settings" 1006 '#f-proxy-port'
xdotool type --delay 30 3128
sleep 0.5
import -window root "$artifacts/status-settings.png"
# The close box leaves the file as it was: the sign-in below stays direct.
xdotool windowclose "$settings" 2>/dev/null || xdotool key --window "$settings" Escape
eventually 100 bash -c "! xdotool search --onlyvisible --name '^设置$' >/dev/null 2>&1" ||
  fail "the settings window did not close"

# The service goes away: once the push channel gives up, the bar under the
# dashboard counts down to the next attempt.
xdotool windowactivate --sync "$frame" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$frame")"
read -r _ dash_y _ dash_h < <("$probe" 1001 "$WIDTH" "$HEIGHT" '#dashboard' 2>/dev/null || true)
[[ -n ${dash_h:-} ]] || fail "page 1001 lays out no dashboard"
bar_shown() {
  shoot status-frame
  [[ $(convert "$artifacts/status-frame.png" -crop "$((WIDTH / 2))x4+4+$((dash_y + dash_h + 4))" \
    -format '%[fx:mean.r > 0.9 && mean.g > 0.9 && mean.b < 0.9]' info:) == 1 ]]
}
bar_hidden() { ! bar_shown; }
# The synchronisation lines of the sign-in are over first.
eventually 600 bar_hidden || true
stop_simulator
eventually 1200 bar_shown || fail "no countdown line under the dashboard"
sleep 1.5
import -window root "$artifacts/status-countdown.png"
echo "screenshots: $artifacts/status-main-page.png $artifacts/status-toast.png" \
  "$artifacts/status-settings.png $artifacts/status-countdown.png" \
  "$artifacts/status-tray-signed-out.png $artifacts/status-tray-signed-in.png"
