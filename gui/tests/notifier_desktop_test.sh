#!/usr/bin/env bash
# The program beside a real status notifier host (a standalone tray bar with
# its watcher) on a private session bus: the bar paints the icon, which
# changes as the user signs in; the icon's menu, as the bar shows it, signs
# out; with the frame closed a left click on the icon brings it back; the
# menu's "退出" ends the program. Needs DISPLAY (the test command's Xvfb with
# its window manager).
#
#   notifier_desktop_test.sh <tegui> <devservice> <data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

bus_dir=$(mktemp -d)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus_dir/bus" >/dev/null 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus_dir/bus
bar_pid=
stop_host() {
  [[ -n $bar_pid ]] && { kill "$bar_pid" 2>/dev/null || true; wait "$bar_pid" 2>/dev/null || true; }
  kill "$bus_pid" 2>/dev/null || true
  wait "$bus_pid" 2>/dev/null || true
  rm -rf "$bus_dir"
}
trap stop_host EXIT
for _ in $(seq 1200); do [[ -S $bus_dir/bus ]] && break; sleep 0.05; done
# The bar's watcher on the bus, with the bar registered as its host.
host_registered() {
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered \
    2>/dev/null | grep -q true
}
# Starts the bar and waits up to two minutes for its host. On a busy machine
# the bar now and then ends at once (its host asks its own watcher before the
# watcher is on the bus): that start returns 1, to be tried again.
start_bar() {
  gtk-sni-tray-standalone --watcher --bottom --size 30 >"$bus_dir/bar.log" 2>&1 &
  bar_pid=$!
  local deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    host_registered && return 0
    if ! kill -0 "$bar_pid" 2>/dev/null; then
      wait "$bar_pid" 2>/dev/null || true
      bar_pid=
      return 1
    fi
    sleep 0.05
  done
  return 2
}
for start in 1 2 3; do
  status=0
  start_bar || status=$?
  ((status == 1)) || break
  echo "the tray bar ended before its host registered (start $start): $(tail -1 "$bus_dir/bar.log")" >&2
done
if ((status != 0)); then
  echo "FAIL: the tray bar registered no host; its log:" >&2
  cat "$bus_dir/bar.log" >&2
  exit 1
fi

first_shot=notifier-signin
source "$here/lib/desktop_sign_in_start.sh"
trap 'cleanup; stop_host' EXIT

bar=$(xdotool search --onlyvisible --name '^gtk-sni-tray-standalone$' | head -1)
[[ -n $bar ]] || fail "no tray bar window"
bar_x=$(xwininfo -id "$bar" | awk '/Absolute upper-left X/ {print $4}')
bar_y=$(xwininfo -id "$bar" | awk '/Absolute upper-left Y/ {print $4}')
# The first icon of the bar, at its left end.
icon_shot() { import -window root -crop "30x30+$bar_x+$bar_y" +repage "$artifacts/$1.png" 2>/dev/null; }
icon_painted() {
  icon_shot "$1" && [[ $(convert "$artifacts/$1.png" -format '%[fx:standard_deviation > 0.05]' info:) == 1 ]]
}
icon_differs() { icon_shot "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) != 0 ]]; }
icon_same() { icon_shot "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) == 0 ]]; }
eventually icon_painted notifier-icon-offline || fail "the bar shows no icon"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
eventually icon_differs notifier-icon-offline notifier-icon-online || fail "the icon did not change on signing in"

# The menu as the bar shows it: "打开主窗口", "登出", "关于", "退出".
menu_shown() { [[ -n $(xdotool search --onlyvisible --class 'gtk-sni-tray-standalone' 2>/dev/null | grep -v "^$bar$") ]]; }
open_menu() {
  xdotool mousemove $((bar_x + 15)) $((bar_y + 15)) click 3
  eventually menu_shown || fail "no menu on a right click"
  import -window root "$artifacts/$1.png" 2>/dev/null
}
open_menu notifier-menu-signed-in
xdotool key Down Down Return  # past the separator: "登出"
eventually icon_same notifier-icon-offline notifier-icon-signed-out || fail "the menu's 登出 did not sign out"
eventually has_window '^Kilvo$' || fail "the frame's title still names the account"

wmctrl -i -c "$frame"
hidden() { ! has_window '^Kilvo$'; }
eventually hidden || fail "the close box did not hide the frame"
xdotool mousemove $((bar_x + 15)) $((bar_y + 15)) click 1
eventually has_window '^Kilvo$' || fail "a click on the icon did not bring the frame back"

open_menu notifier-menu-signed-out
xdotool key Up Return  # the last item: "退出"
expect_exit 1 "the menu's 退出"
echo "screenshots: $artifacts/notifier-icon-online.png $artifacts/notifier-menu-signed-in.png"
echo "PASS"
