#!/usr/bin/env bash
# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each libFuzzer target of tests/fuzz for a while, in a second build folder
# (build-asan/, clang, through ccache). CI runs it after ctest.
#   scripts/sanitize_and_fuzz.sh            unit tests, then 30 s per fuzz target
#   scripts/sanitize_and_fuzz.sh 600        ... 10 minutes per fuzz target
#   scripts/sanitize_and_fuzz.sh 600 --fuzz-only
# A fuzz target's corpus grows in build-asan/fuzz/NAME/corpus (kept between
# runs, seeded from the shipped levels); a failing input is saved there as
# crash-*, leak-* or timeout-*. Commit it under tests/fuzz/regressions/NAME/:
# every run replays those first.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
only="${2:-}"
build=build-asan
start=$(date +%s)

command -v clang++ >/dev/null || { echo "sanitize: clang++ is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DGLENROW_SANITIZE=ON -DGLENROW_FUZZ=ON -DGLENROW_BUILD_BENCH=OFF -DGLENROW_BUILD_GAME=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

passed=0
failed=0

if [ "$only" != "--fuzz-only" ]; then
  # The solver-heavy tests over every shipped level take minutes under the
  # sanitizers and exercise no code that the rest of the suite and the
  # solver's fuzz target leave out.
  slow="ShippedPacksTest.EveryLevelSolvesAndItsSolutionReplaysInItsPar"
  slow+=":SolverModelTest.EveryCommandFromEveryRestingStateMatchesTheRealObjects"
  slow+=":ShippedHintTest.HintsAlongEveryShippedSolution"
  unit_start=$(date +%s)
  if GLENROW_SOURCE_DIR="$PWD" GLENROW_BUILD_DIR="$PWD/$build" \
    "$build/glenrow_tests" --gtest_filter="-$slow" --gtest_brief=1 >"$build/unit.log" 2>&1; then
    passed=$((passed + 1))
    echo "sanitize: unit tests passed under ASan+UBSan in $(($(date +%s) - unit_start)) s ($(grep -m1 -o '[0-9]* tests* from [0-9]* test suites* ran' "$build/unit.log"))"
  else
    failed=$((failed + 1))
    tail -60 "$build/unit.log"
    echo "sanitize: unit tests FAILED under ASan+UBSan (whole log: $build/unit.log)"
  fi
fi

# Seeds: the shipped levels in both forms and as share codes, and the keyed text files.
seed() {
  local name=$1
  local seeds="$build/fuzz/$name/seeds"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  local i=0
  case "$name" in
    level_loader_fuzz | solver_fuzz)
      while IFS= read -r -d '' file; do
        cp "$file" "$seeds/level$((i++))"
      done < <(find Media/Levels -type f ! -name INFO.txt -print0) ;;
    level_text_fuzz)
      while IFS= read -r -d '' file; do
        cp "$file" "$seeds/text$((i++))"
      done < <(find assets/levels -type f -name '*.txt' -print0) ;;
    share_code_fuzz)
      # The codes of the shipped levels, with and without their solutions.
      while IFS= read -r -d '' file; do
        "$build/glenrow" share "$file" >"$seeds/code$((i++))" 2>/dev/null || true
        local pack solution
        pack=$(basename "$(dirname "$file")")
        solution=$(grep -m1 "^$(basename "$file")=" "Media/Solutions/$pack.txt" 2>/dev/null | cut -d= -f2- || true)
        [ -n "$solution" ] && "$build/glenrow" share "$file" "$solution" >"$seeds/code$((i++))" 2>/dev/null || true
      done < <(find Media/Levels -type f ! -name INFO.txt -print0) ;;
    key_value_fuzz)
      while IFS= read -r -d '' file; do
        # The first byte splits key, value and content: key "AUTHOR", value of 2.
        { printf '\x1e'; printf 'AUTHOR'; printf '99'; cat "$file"; } >"$seeds/keys$((i++))"
      done < <(find Media/Levels Media/Hiscores -type f \( -name INFO.txt -o -name '*.dat' \) -print0 2>/dev/null)
      printf '\x1eSOUNDS01GRAPHICSWIDTH=1024\r\nSOUNDS=SOUNDS=1\r\nSOUNDS=0\n' >"$seeds/settings" ;;
    pack_info_fuzz)
      while IFS= read -r -d '' file; do
        cp "$file" "$seeds/info$((i++))"
      done < <(find Media/Levels -type f -name INFO.txt -print0)
      printf 'AUTHOR=M\xc3\xbcller \xe2\x82\xac\x01\xff\r\nAUTHOR=second\r\n' >"$seeds/names" ;;
    learnt_bounds_fuzz)
      # Two words a key, two keys (the second 3 above the first), bounds 5 and 200.
      printf '\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01\x03\x00\x00\x05\xc8\x01' >"$seeds/two" ;;
    pars_file_fuzz)
      while IFS= read -r -d '' file; do
        cp "$file" "$seeds/table$((i++))"
      done < <(find Media/Pars Media/Solutions -type f -name '*.txt' -print0 2>/dev/null) ;;
  esac
}

# A fuzz run that ends by any path (here SIGKILL, where no exit handler
# runs) leaves no scratch folder behind.
scratch_check() {
  local target=$1 base
  base=$(mktemp -d)
  GLENROW_FUZZ_SCRATCH="$base" "$target" -max_total_time=60 >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    compgen -G "$base/glenrow-fuzz-*" >/dev/null && break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    compgen -G "$base/glenrow-fuzz-*" >/dev/null || break
    sleep 0.1
  done
  if compgen -G "$base/glenrow-fuzz-*" >/dev/null; then
    echo "fuzz: $(basename "$target") left its scratch folder behind after SIGKILL"
    rm -rf "$base"
    return 1
  fi
  rm -rf "$base"
  echo "fuzz: $(basename "$target") killed with SIGKILL left no scratch folder"
}

if [ -x "$build/level_loader_fuzz" ]; then
  if scratch_check "$build/level_loader_fuzz"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
fi

for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="$build/fuzz/$name"
  mkdir -p "$work/corpus"
  seed "$name"
  regressions=(tests/fuzz/regressions/"$name"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$target" "${regressions[@]}" >"$work/regressions.log" 2>&1; then
      failed=$((failed + 1))
      tail -40 "$work/regressions.log"
      echo "fuzz: $name FAILED on a committed regression input"
      continue
    fi
  fi
  if "$target" "$work/corpus" "$work/seeds" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -max_len=65600 -print_final_stats=1 -artifact_prefix="$work/" >"$work/fuzz.log" 2>&1; then
    passed=$((passed + 1))
    verdict="no finding"
  else
    failed=$((failed + 1))
    tail -40 "$work/fuzz.log"
    verdict="FAILED, input saved as $(ls -t "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | head -1 || true)"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$' || echo "?")
  last=$(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo "?")
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo "?")
  echo "fuzz: $name ${seconds} s: ${runs} runs, cov ${cov}, ft ${ft}, corpus $(ls "$work/corpus" | wc -l): $verdict"
done

echo "sanitize-and-fuzz took $(($(date +%s) - start)) s"
echo "sanitizers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
