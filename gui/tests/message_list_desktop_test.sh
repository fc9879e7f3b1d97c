#!/usr/bin/env bash
# The message list on a real X display against the service simulator: the
# demo account signs in by keyboard, the main page shows its conversations
# with the list's scroll bar, and the trash shows its own buttons, which a
# checked row enables. Screenshots of each are kept. Needs DISPLAY (the test
# command's Xvfb with its window manager).
#
#   message_list_desktop_test.sh <tegui> <kilvo-devservice> <demo data> <artifact folder>
set -euo pipefail
[[ -n ${DESKTOP_TEST_TRACE:-} ]] && exec 2>>"$DESKTOP_TEST_TRACE" && set -x
tegui=$1 devservice=$2 data=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/simulator.sh"

work=$(mktemp -d)
tegui_pid=
cleanup() {
  if [[ -n $tegui_pid ]]; then
    kill "$tegui_pid" 2>/dev/null || true
    wait "$tegui_pid" 2>/dev/null || true
  fi
  stop_simulator
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- tegui output" >&2
  cat "$work/tegui.log" >&2 || true
  exit 1
}
# Polls a condition for up to `tries` x 50 ms (default ten seconds).
eventually() {
  local tries=200
  if [[ $1 =~ ^[0-9]+$ ]]; then tries=$1; shift; fi
  for _ in $(seq "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artifacts"
chmod 700 "$XDG_RUNTIME_DIR"
# A test CA and a loopback server certificate for the sign-in over TLS.
pki=$work/pki
mkdir -p "$pki"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kilvo test CA" \
  -keyout "$pki/ca.key" -out "$pki/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$pki/server.key" -out "$pki/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$pki/server.ext"
openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial -days 2 \
  -extfile "$pki/server.ext" -out "$pki/server.crt" 2>/dev/null
cat "$pki/server.crt" "$pki/ca.pem" >"$pki/server.pem"
start_simulator "$devservice" "$work/ports" --cert "$pki/server.pem" --key "$pki/server.key" \
  --data "$data" --demo
export KILVO_TLS_CA_FILE=$pki/ca.pem

"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [[ -n $(window_named "$1") ]]; }
eventually has_window '^Kilvo$' || fail "the frame did not open"
frame=$(window_named '^Kilvo$')
shoot() { import -window "$frame" "$artifacts/$1.png" 2>/dev/null; }
differs_from() {
  shoot "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) != 0 ]]
}
painted() {
  shoot messages-signin && [[ $(convert "$artifacts/messages-signin.png" -format '%[fx:standard_deviation > 0.02]' info:) == 1 ]]
}
eventually painted || fail "the sign-in page is not painted"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 demo123
xdotool key Return
eventually 400 has_window '^Kilvo<demo>$' || fail "the main page did not come (title)"
frame=$(window_named '^Kilvo<demo>$')
sleep 2
shoot messages-main
echo "screenshot: $artifacts/messages-main.png"

# A shorter window: fewer rows fit and the scroll bar shows its thumb. The
# wheel over the list is shot too; it does not yet move the rows on a real
# display, so that is looked at, not checked here.
xdotool windowsize --sync "$frame" 350 460 2>/dev/null || xdotool windowsize "$frame" 350 460
sleep 1
shoot messages-short
xdotool mousemove --window "$frame" 175 300
sleep 0.3
xdotool click --repeat 3 --delay 150 5
sleep 1
shoot messages-scrolled
echo "screenshots: $artifacts/messages-short.png $artifacts/messages-scrolled.png"

# The trash (the fourth folder button) with its restore and empty buttons;
# a checked row enables them.
xdotool windowsize "$frame" 350 680
sleep 0.5
shoot messages-before-trash
xdotool mousemove --window "$frame" 308 72 click 1
eventually differs_from messages-before-trash messages-trash || fail "the trash did not open"
sleep 1
shoot messages-trash
xdotool mousemove --window "$frame" 14 160 click 1
eventually differs_from messages-trash messages-trash-checked || fail "checking a row changed nothing"
sleep 0.5
shoot messages-trash-checked
echo "screenshots: $artifacts/messages-trash.png $artifacts/messages-trash-checked.png"
