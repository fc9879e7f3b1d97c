#!/usr/bin/env bash
# Runs the sign-in cycle benchmark of an optimised build folder against the
# service simulator serving that folder's big mailbox (big_demo.json) with its
# simulated phone. Usage: sign_in_cycles.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
source "$root/scripts/lib/simulator.sh"
ports=$(mktemp)
trap 'stop_simulator; rm -f "$ports"' EXIT
start_simulator "$build/devservice/kilvo-devservice" "$ports" --data "$build/big_demo.json" --demo
"$build/gui/bench/gui_sign_in_cycle_bench"
