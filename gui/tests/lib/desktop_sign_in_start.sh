# Shared start of the desktop tests that sign in: a private home, a test CA
# and a loopback certificate for the simulator's sign-in over TLS, the
# simulator with the demo data, and tegui with its frame painted on the
# sign-in page (its first screenshot named by `first_shot`). Sourced after
# `tegui`, `devservice`, `data`, `artifacts` and `first_shot` are set and
# scripts/lib/simulator.sh is sourced; an array `simulator_options`, when
# set, gives the simulator further options; `probe_select`, when set, names
# the selectors whose boxes, states and texts the program's layout probe
# writes after each paint, into the folder `probe`. Leaves `work`, `probe`,
# `frame`, `tegui_pid` and the helpers `fail`, `eventually`, `window_named`,
# `has_window`, `shoot`, `differs_from` and `settled` (and simulator_ctl
# from simulator.sh); stops tegui and the simulator, and removes `work` with
# the probe, on exit.
source "$(dirname "${BASH_SOURCE[0]}")/desktop_basics.sh"
cleanup() {
  stop_process "$tegui_pid"
  stop_simulator
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -n ${probe_select:-} ]]; then
  probe=$work/probe
  mkdir -p "$probe"
  export KILVO_LAYOUT_PROBE=$probe KILVO_LAYOUT_PROBE_SELECT=$probe_select
fi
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
# The demo phone does nothing on its own (no messages, no synchronisation):
# nothing moves the page under a click, and a test asks the phone for what
# it needs through the control (simulator_ctl).
start_simulator "$devservice" "$work/ports" --cert "$pki/server.pem" --key "$pki/server.key" \
  --data "$data" --demo --quiet-phone ${simulator_options[@]+"${simulator_options[@]}"}
export KILVO_TLS_CA_FILE=$pki/ca.pem

"$tegui" >"$work/tegui.log" 2>&1 &
tegui_pid=$!

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
has_window() { [[ -n $(window_named "$1") ]]; }
# Like has_window, and keeps the id in $taken_window: a window the window
# manager is just reparenting is unmapped for a moment, so the id is taken
# in the same look that saw the window.
take_window() {
  taken_window=$(window_named "$1")
  [[ -n $taken_window ]]
}
eventually 1200 take_window '^Kilvo$' || fail "the frame did not open"
frame=$taken_window
shoot() { import -window "$frame" "$artifacts/$1.png" 2>/dev/null; }
differs_from() {
  shoot "$2" && [[ $(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true) != 0 ]]
}
# Whether what `$2` shoots (default `shoot`: the frame) stays as it is over
# a fifth of a second (its shot, named $1, then shows a finished painting):
# for `eventually`.
settled() {
  local take=${2:-shoot}
  "$take" "$1-before" && sleep 0.2 && "$take" "$1" &&
    [[ $(compare -metric AE "$artifacts/$1-before.png" "$artifacts/$1.png" null: 2>&1 || true) == 0 ]]
  local same=$?
  rm -f "$artifacts/$1-before.png"
  return $same
}
painted() {
  shoot "$first_shot" && [[ $(convert "$artifacts/$first_shot.png" -format '%[fx:standard_deviation > 0.02]' info:) == 1 ]]
}
eventually painted || fail "the sign-in page is not painted"
