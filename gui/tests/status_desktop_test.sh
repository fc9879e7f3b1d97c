#!/usr/bin/env bash
# The notification bar, the spam toast and the settings window on a real X
# display against the service simulator: sign in with the demo account by
# keyboard, see the toast of a spam message the phone receives and the bar's
# line while the phone is offline (both asked of the simulator's control),
# open the settings window from the dashboard's link and fill in a proxy
# (closed without saving), then stop the simulator so that the bar counts
# down to the next sign-in attempt. Where to click and what the bar says come
# from the program's layout probe (boxes and texts written after each
# paint). Screenshots are kept. Needs DISPLAY (with a window manager).
#
#   status_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

# A notification area for the tray icon, there before the program starts.
trayer --edge top --align right --widthtype pixel --width 96 --height 24 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
settings_link='#dashboard a[btnid="10"]'
probe_select="#notifier ;; $settings_link ;; #f-use-proxy ;; #f-proxy-host ;; #f-proxy-port"
first_shot=status-signin
source "$here/lib/desktop_sign_in_start.sh"
trap 'cleanup; kill "$tray_pid" 2>/dev/null || true' EXIT

# The probe's line for `selector` in the window titled `title`:
# "x y width height<TAB>states<TAB>text".
probed() {
  local file
  file=$(grep -l -m1 "^title"$'\t'"$1\$" "$probe"/window-*.txt 2>/dev/null | head -1) || return 1
  [[ -n $file ]] || return 1
  awk -F'\t' -v s="$2" '$1 == s && $2 == 0 { print $3 "\t" $4 "\t" $5; found = 1 }
    END { exit !found }' "$file"
}
text_of() { probed "$@" | cut -f3; }
# Clicks the middle of `selector` in `window`, titled `title`.
click_element() {
  local window=$1 title=$2 selector=$3 x y w h
  read -r x y w h < <(probed "$title" "$selector" | cut -f1) || fail "no box for $selector in $title"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}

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
shoot_root() { import -window root "$artifacts/$1.png" 2>/dev/null; }
# Opens the tray menu, keeps a screenshot and closes it again.
shoot_tray_menu() {
  eventually has_tray_icon || fail "no tray icon"
  xdotool mousemove 0 400 sleep 0.1 mousemove --window "$(tray_icon)" 4 4 sleep 0.1 click 3
  eventually menu_open || fail "the tray menu did not open"
  eventually settled "$1" shoot_root || fail "the screen kept changing before $1"
  xdotool key Escape
  eventually menu_closed || fail "the tray menu did not close"
}
# Signed out: "登出" is grayed.
shoot_tray_menu status-tray-signed-out

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
# The keyboard starts in the account box.
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come"
eventually settled status-main-page shoot_root || fail "the screen kept changing before status-main-page"
# Signed in: "登出" can be chosen.
shoot_tray_menu status-tray-signed-in

# A spam message: the toast slides up over the bottom right corner.
simulator_ctl push-sms --spam 10690000123 "恭喜您中奖了！" >/dev/null || fail "the control did not push the spam"
eventually 400 has_window '^ToastWnd$' || fail "no spam toast"
eventually settled status-toast shoot_root || fail "the screen kept changing before status-toast"

# The phone goes offline: the bar says so until it comes back.
phone_offline_line() {
  [[ $(text_of 'Kilvo<demo>' '#notifier') == 手机连接已断开* &&
    ,$(probed 'Kilvo<demo>' '#notifier' | cut -f2), != *,hidden,* ]]
}
simulator_ctl offline >/dev/null || fail "the control did not take the phone offline"
eventually 200 phone_offline_line || fail "no phone-offline line; the bar says: $(text_of 'Kilvo<demo>' '#notifier')"
import -window root "$artifacts/status-phone-offline.png"
simulator_ctl online >/dev/null || fail "the control did not bring the phone back"
eventually 200 eval '! phone_offline_line' || fail "the phone-offline line stayed after the phone came back"

# The dashboard's "设置" link opens the settings window.
xdotool windowactivate --sync "$frame" 2>/dev/null || true
eventually 200 probed 'Kilvo<demo>' "$settings_link" >/dev/null || fail "the probe saw no settings link"
click_element "$frame" 'Kilvo<demo>' "$settings_link"
eventually 100 take_window '^设置$' || fail "the dashboard's link opened no settings window"
settings=$taken_window
xdotool windowactivate --sync "$settings" 2>/dev/null || true
sleep 0.5
eventually 200 probed '设置' '#f-proxy-port' >/dev/null || fail "the probe saw no settings page"
click_element "$settings" '设置' '#f-use-proxy'
sleep 0.2
click_element "$settings" '设置' '#f-proxy-host'
xdotool type --delay 30 127.0.0.1
click_element "$settings" '设置' '#f-proxy-port'
xdotool type --delay 30 3128
eventually settled status-settings shoot_root || fail "the screen kept changing before status-settings"
# The close box leaves the file as it was: the sign-in below stays direct.
xdotool windowclose "$settings" 2>/dev/null || xdotool key --window "$settings" Escape
eventually 100 bash -c "! xdotool search --onlyvisible --name '^设置$' >/dev/null 2>&1" ||
  fail "the settings window did not close"

# The service goes away: once the push channel gives up, the bar counts
# down to the next attempt.
xdotool windowactivate --sync "$frame" 2>/dev/null || true
counting() { [[ $(text_of 'Kilvo<demo>' '#notifier') == 与服务器连接中断.* ]]; }
stop_simulator
eventually 1200 counting || fail "no countdown line; the bar says: $(text_of 'Kilvo<demo>' '#notifier')"
eventually settled status-countdown shoot_root || fail "the screen kept changing before status-countdown"
echo "the bar: $(text_of 'Kilvo<demo>' '#notifier')"
echo "screenshots: $artifacts/status-main-page.png $artifacts/status-toast.png $artifacts/status-phone-offline.png" \
  "$artifacts/status-settings.png $artifacts/status-countdown.png" \
  "$artifacts/status-tray-signed-out.png $artifacts/status-tray-signed-in.png"
