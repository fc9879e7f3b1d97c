# Sourced by the run command and the program's end-to-end test: starts the
# service simulator on free loopback ports and points the client at it.
#
#   start_simulator <kilvo-devservice> <ports file> [simulator options...]
#
# The simulator prints "<listener> <port>" lines (and "ca <file>" when it made
# its own TLS identity). On return SIMULATOR_PID is set and KILVO_SERVICE_HOST,
# KILVO_ZRP_PORT, KILVO_QUERY_PORT, KILVO_TLS_PORT, KILVO_WEB_PORT are exported, with
# KILVO_TLS_CA_FILE when the simulator made the CA, and KILVO_CTL_PORT, the
# control port that `kilvo-devservice ctl` (or simulator_ctl) talks to.
# stop_simulator ends it.

SIMULATOR_PID=
SIMULATOR_BINARY=

start_simulator() {
  local binary=$1 ports=$2
  shift 2
  SIMULATOR_BINARY=$binary
  "$binary" --address 127.0.0.1 --zrp-port 0 --query-port 0 --tls-port 0 --web-port 0 --ctl-port 0 "$@" >"$ports" &
  SIMULATOR_PID=$!
  local ready=
  # Up to a minute: a loaded machine starts a sanitised program slowly.
  for _ in $(seq 1200); do
    # All lines come in one write, when the simulator is ready.
    if grep -q '^ctl ' "$ports"; then
      ready=1
      break
    fi
    kill -0 "$SIMULATOR_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -z $ready ]]; then
    echo "the service simulator did not start" >&2
    return 1
  fi
  export KILVO_SERVICE_HOST=localhost
  export KILVO_ZRP_PORT=$(simulator_value "$ports" zrp)
  export KILVO_QUERY_PORT=$(simulator_value "$ports" query)
  export KILVO_TLS_PORT=$(simulator_value "$ports" tls)
  export KILVO_WEB_PORT=$(simulator_value "$ports" web)
  export KILVO_CTL_PORT=$(simulator_value "$ports" ctl)
  local ca
  ca=$(simulator_value "$ports" ca)
  if [[ -n $ca ]]; then export KILVO_TLS_CA_FILE=$ca; fi
}

# Drives the running simulator's phone: simulator_ctl push-sms 10086 "hello".
simulator_ctl() { "$SIMULATOR_BINARY" ctl "$@"; }

simulator_value() { awk -v name="$2" '$1 == name { print $2 }' "$1"; }

stop_simulator() {
  if [[ -n $SIMULATOR_PID ]]; then
    kill "$SIMULATOR_PID" 2>/dev/null || true
    wait "$SIMULATOR_PID" 2>/dev/null || true
    SIMULATOR_PID=
  fi
}
