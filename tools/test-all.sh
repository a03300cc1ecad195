#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test: a normal build with all tests, and an
# address+undefined sanitizer build with the headless tests (engine, platform, DDE classes) and each fuzz
# target for a bounded time. A failing step does not stop the later ones, so every part reports; the exit
# status is non-zero when any step failed, and the failed steps are listed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)
failed=()

# Runs one step; a failure is recorded and the run goes on.
step() {
  local name=$1
  shift
  if ! "$@"; then
    echo "!! $name failed"
    failed+=("$name")
    return 1
  fi
}

tools/install-deps.sh || exit 1

export QT_QPA_PLATFORM=offscreen

echo "== normal build"
if step "normal configure" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  step "normal build" cmake --build build -j"$jobs"; then
  step "normal tests" ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
fi

echo "== sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if step "sanitizer configure" env CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQVAUTH_SANITIZE=ON -DQVAUTH_FUZZ=ON -DQVAUTH_ENGINE_ONLY=ON -DQVAUTH_BENCH=OFF &&
  step "sanitizer build" cmake --build build-asan -j"$jobs"; then
  step "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

  shopt -s nullglob
  # A finding's input is kept with the build, not dropped into the source tree.
  mkdir -p build-asan/fuzz-findings
  for target in build-asan/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
    echo "== fuzzing $name for ${fuzz_seconds}s"
    log=$(mktemp)
    if ! "$target" -max_total_time="$fuzz_seconds" -max_len=16384 -dict=fuzz/host.dict -print_final_stats=1 \
      -artifact_prefix=build-asan/fuzz-findings/ "$corpus" >"$log" 2>&1; then
      # The whole report of a finding, not only its last lines.
      cat "$log"
      echo "!! fuzzing $name failed"
      failed+=("fuzzing $name")
    else
      tail -n 12 "$log"
    fi
    rm -rf "$corpus" "$log"
  done
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED steps:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "all tests and fuzz runs passed"
