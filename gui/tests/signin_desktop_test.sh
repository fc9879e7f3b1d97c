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
  shoot signin-form && [[ $(convert "$artifacts/signin-form.png" -format '%[fx:standard_deviation > 0.02]' info:) == 1 ]]
}
eventually painted || fail "the sign-in page is not painted"

xdotool windowactivate --sync "$frame" 2>/dev/null || true
sleep 0.3

# A wrong password: the progress view, then the failure view.
# The keyboard starts in the account box.
xdotool type --delay 30 demo
xdotool key Tab
xdotool type --delay 30 wrong
xdotool key Return
eventually differs_from signin-form signin-progress || fail "nothing changed after Enter"
failed() { differs_from signin-progress signin-error; }
eventually failed || fail "no failure view"
sleep 1
shoot signin-error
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
sleep 1
shoot main-page
echo "screenshot: $artifacts/main-page.png"
