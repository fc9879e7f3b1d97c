#!/usr/bin/env bash
# Runs the desktop program against the service simulator on loopback:
# installs what is missing, builds an optimised tegui and kilvo-devservice
# (./build-run), makes a TLS identity for the simulator on first use (kept in
# the build folder), starts the simulator with the demo account, points the
# client at it and starts tegui. The simulator stops when tegui ends. It
# prints the simulator's control port and how to drive the phone with it
# (`kilvo-devservice ctl`); KILVO_CTL_PORT holds the port for tegui's children.
# Sign in with account "demo", password "demo123".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KILVO_RUN_BUILD_DIR:-$root/build-run}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it on a desktop or under bash scripts/with-xvfb.sh bash scripts/run.sh" >&2
  exit 2
fi

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKILVO_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tegui kilvo-devservice

# A test CA and a loopback server certificate signed by it, made once.
pki=$build/run-pki
if [[ ! -f $pki/server.pem ]]; then
  mkdir -p "$pki"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Kilvo run CA" \
    -keyout "$pki/ca.key" -out "$pki/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$pki/server.key" -out "$pki/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$pki/server.ext"
  openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
    -days 3650 -extfile "$pki/server.ext" -out "$pki/server.crt" 2>/dev/null
  cat "$pki/server.crt" "$pki/ca.pem" >"$pki/server.pem"
  chmod 600 "$pki"/*.key
fi

# The simulator takes free ports; the client is pointed at them.
source "$root/scripts/lib/simulator.sh"
ports=$(mktemp)
cleanup() {
  stop_simulator
  rm -f "$ports"
}
trap cleanup EXIT
start_simulator "$build/devservice/kilvo-devservice" "$ports" --cert "$pki/server.pem" --key "$pki/server.key" \
  --data "$root/devservice/data/demo.json" --demo
export KILVO_TLS_CA_FILE=$pki/ca.pem
echo "run.sh: service simulator on zrp $KILVO_ZRP_PORT, query $KILVO_QUERY_PORT, tls $KILVO_TLS_PORT," \
  "web $KILVO_WEB_PORT;" \
  "sign in as demo / demo123"
# The phone is driven from another terminal through the control port.
echo "run.sh: drive the simulated phone from another terminal, for example:"
echo "  $build/devservice/kilvo-devservice ctl --port $KILVO_CTL_PORT push-sms 13800138000 \"晚上一起吃饭吗？\""
echo "  ($build/devservice/kilvo-devservice --help lists the commands)"

set +e
"$build/gui/tegui"
code=$?
set -e
exit "$code"
