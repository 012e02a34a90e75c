#!/usr/bin/env bash
# Checks the program's floors (scripts/check-floors.py) and the sources' layout
# (scripts/check-format.sh), then configures and builds, checks the floors at link
# level (scripts/check-link-floors.py) and runs every test, every benchmark among them
# in its short mode (CTest label bench, scripts/check-bench.py).
# Usage: scripts/test.sh [normal|sanitize|tsan|load|load-sanitize]
# load, load-sanitize (not in CI: long): the normal or the sanitizer build's whole suite
# three times over (ctest --repeat until-fail:3, MIVORA_LOAD_JOBS tests at once,
# default 16) while stress-ng keeps every core busy; a test that waits for a fixed
# time instead of for what it expects fails here.
# tsan (not in CI): ThreadSanitizer over the threaded parts without windows, the
# engine, media, kernel and session tests; the windowed tests are left out, Qt's own
# reports there would drown the signal.
set -euo pipefail
kind=${1:-normal}
root=$(cd "$(dirname "$0")/.." && pwd)
load=0
case "$kind" in
  load)          kind=normal;   load=1 ;;
  load-sanitize) kind=sanitize; load=1 ;;
esac
# shellcheck source=scripts/build-options.sh
. "$root/scripts/build-options.sh"
case "$kind" in
  normal)   dir="$root/build";      flags=("${normal_options[@]}") ;;
  sanitize) dir="$root/build-asan"; flags=(-DMIVORA_WERROR=ON -DMIVORA_SANITIZE=ON -DMIVORA_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)     dir="$root/build-tsan"; flags=(-DMIVORA_TSAN=ON -DMIVORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: $0 [normal|sanitize|tsan|load|load-sanitize]" >&2; exit 2 ;;
esac
# The program's floors first: an include that reaches up fails before anything builds;
# so does a source laid out otherwise than .clang-format says.
python3 "$root/scripts/check-floors.py" "$root/client"
bash "$root/scripts/check-format.sh"
jobs=${MIVORA_JOBS:-$(nproc)}
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}"
if [ "$kind" = tsan ]; then
  tests=(engine media kernel session)
  cmake --build "$dir" -j "$jobs" --target "${tests[@]/#/test_}"
  export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:history_size=4}
  status=0
  for t in "${tests[@]}"; do
    echo "== test_$t"
    (cd "$dir/tests/$t" && QT_QPA_PLATFORM=offscreen "./test_$t") || status=1
  done
  exit $status
fi
cmake --build "$dir" -j "$jobs"
# Then the floors again, at link level: no object of the client library uses a symbol
# only a floor above defines. Objects of sources since removed go first.
ninja -C "$dir" -t cleandead > /dev/null
python3 "$root/scripts/check-link-floors.py" "$dir/client/CMakeFiles/mivora_ui.dir"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The tests with "Real" in their name run on virtual displays (scripts/on-xvfb.sh).
select=()
if ! command -v Xvfb > /dev/null 2>&1 || ! command -v xdotool > /dev/null 2>&1; then
  echo "test.sh: Xvfb or xdotool is missing (scripts/install-deps.sh installs them): the real-display tests are skipped"
  select=(-LE real_display)
fi
status=0
if [ "$load" -eq 0 ]; then
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "${select[@]}" || status=$?
else
  if ! command -v stress-ng >/dev/null; then
    echo "stress-ng is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
  # One CPU worker per core; its own time limit ends it should this script be killed.
  stress-ng --cpu "$(nproc)" --timeout 2h --quiet &
  stress=$!
  trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
  ctest --test-dir "$dir" --output-on-failure --repeat until-fail:3 -j "${MIVORA_LOAD_JOBS:-16}" \
    --timeout 600 "${select[@]}" || status=$?
fi
# Screenshots and other files the tests saved, one folder per test program.
echo "test.sh: test artifacts (screenshots):"
for d in "$dir"/tests/*/artifacts; do
  if [ -d "$d" ] && [ -n "$(ls -A "$d")" ]; then echo "  $d"; fi
done
exit "$status"
