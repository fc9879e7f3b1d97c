#!/usr/bin/env bash
# Builds the benchmarks in an optimised build of their own (./build-release)
# and runs them; extra arguments go to every benchmark (for example:
# --benchmark_filter=Hover). The tests never run them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KILVO_RELEASE_BUILD_DIR:-$root/build-release}

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DKILVO_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)" --target engine_style_bench engine_parse_bench engine_layout_bench engine_list_bench \
  tecore_pinyin_bench tecore_contact_page_bench tecore_message_page_bench engine_host_bench gui_message_list_bench \
  gui_compose_bench gui_conversation_bench gui_sign_in_cycle_bench kilvo-devservice tegui
# The big mailbox of the message-list benchmark, made once (about 9 MB).
if [[ ! -s $build/big_demo.json ]]; then
  python3 "$root/devservice/data/make_demo.py" --big >"$build/big_demo.json.part"
  mv "$build/big_demo.json.part" "$build/big_demo.json"
fi
export KILVO_BIG_DEMO=$build/big_demo.json
for bench in engine/bench/engine_style_bench engine/bench/engine_parse_bench engine/bench/engine_layout_bench \
  engine/bench/engine_list_bench \
  tecore/bench/tecore_pinyin_bench \
  tecore/bench/tecore_contact_page_bench tecore/bench/tecore_message_page_bench \
  gui/bench/gui_message_list_bench gui/bench/gui_compose_bench gui/bench/gui_conversation_bench; do
  "$build/$bench" "$@"
done
# The contact lists over 5,000 contacts.
cmake --build "$build" --parallel "$(nproc)" --target gui_contact_list_bench
"$build/gui/bench/gui_contact_list_bench" "$@"
# Click to repaint in a real window, on a virtual X server of its own.
bash "$root/scripts/with-xvfb.sh" "$build/engine/bench/engine_host_bench" "$@"
# Five sign-ins to the big mailbox in one process, against a simulator
# process of its own (with its simulated phone), so that only the client's
# memory is counted.
bash "$root/scripts/lib/sign_in_cycles.sh" "$build"
# The program's resident memory, idle on the sign-in page.
bash "$root/scripts/with-xvfb.sh" bash "$root/scripts/lib/tegui_memory.sh" "$build/gui/tegui"
