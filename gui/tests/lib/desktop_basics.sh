# What every desktop test starts with: a scratch folder `work` holding a
# private home (HOME and the XDG folders), the artifact folder, and the
# helpers `stop_process`, `fail` and `eventually`. Sourced after `artifacts`
# is set; the caller installs its own cleanup (stop what it started, remove
# `work`). `fail` shows tegui's output, which the caller writes to
# "$work/tegui.log".
work=$(mktemp -d)
tegui_pid=
stop_process() {
  if [[ -n $1 ]]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
fail() {
  echo "FAIL: $*" >&2
  echo "--- tegui output" >&2
  cat "$work/tegui.log" >&2 || true
  exit 1
}
# A step that fails outside a check ends the test through `set -e`; say
# which, rather than end with no word.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" ended with $?" >&2' ERR
# Polls a condition every 50 ms until it holds. The number, when given, is
# the polls a quiet machine needs at most (default 200: ten seconds); the
# deadline is four times that and never under a minute, so that a machine
# with every core busy meets it.
eventually() {
  local tries=200
  if [[ $1 =~ ^[0-9]+$ ]]; then tries=$1; shift; fi
  local seconds=$((tries / 5))
  ((seconds >= 60)) || seconds=60
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  "$@"
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artifacts"
chmod 700 "$XDG_RUNTIME_DIR"
# Waits for tegui to end (`what` ended it), then checks its exit code and
# that no sanitizer spoke.
tegui_ended() { ! kill -0 "$tegui_pid" 2>/dev/null; }
expect_exit() {
  local want=$1 what=$2 code
  eventually tegui_ended || fail "$what did not end the program"
  set +e
  wait "$tegui_pid"
  code=$?
  set -e
  tegui_pid=
  [[ $code == "$want" ]] || fail "$what ended the program with $code"
  if grep -q "Sanitizer" "$work/tegui.log"; then fail "a sanitizer report"; fi
}
