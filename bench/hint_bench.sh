#!/usr/bin/env bash
# Hint CPU time from positions a player reaches (build/hint_bench's
# "reachable" way, and "prepared" where a build has it), for one or more
# builds, alternated and repeated: per position the median over the repeats,
# then per build and way the median and the worst over the positions; and
# how many positions took more than 300 ms; whether every build gives the
# same answers (verdict, every crystal, moves still needed) and the same next
# step, and whether every way found holds in the model (a next step that
# differs then starts another shortest way); and per build what learning each
# level from its start costs (processor time, the search's memory, the bounds
# kept), or reading the learning the game ships for it.
#
# Usage: bench/hint_bench.sh [-n REPEATS] HINT_BENCH [HINT_BENCH...]
#   HINT_BENCH   hint_bench binaries (e.g. build/hint_bench and an older build's)
#   -n           repeats (default 3)
# Run from the repository root (the benchmark reads Media/).
set -euo pipefail

repeats=3
while getopts "n:" opt; do
  case $opt in
    n) repeats=$OPTARG ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || { sed -n '2,15p' "$0" >&2; exit 2; }
for b in "$@"; do [[ -x $b ]] || { echo "hint_bench.sh: no benchmark at $b" >&2; exit 1; }; done

work=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-hbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "hint_bench.sh: $# build(s), $repeats repeat(s); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= repeats; r++)); do
  g=0
  for b in "$@"; do
    "$b" --benchmark_filter='^(reachable|prepared)/' >"$work/run-$g-$r.txt" 2>"$work/err-$g-$r.txt" || {
      echo "hint_bench.sh: $b failed:" >&2
      tail -5 "$work/err-$g-$r.txt" >&2
      exit 1
    }
    # build repeat way name cpu_ms answer next way; and the learning's own cost
    awk -F'\t' -v g=$g '$1 == "levelstart" {
        split($3, c, " "); split($4, s, " "); split($5, k, " "); split($7, f, " ")
        print g, $2, c[2], s[2], k[2], (f[2] == "" ? "learning" : f[2])
      }' OFS='\t' "$work/run-$g-$r.txt" >>"$work/learn.tsv"
    awk -F'\t' -v g=$g -v r=$r '$1 == "position" || $1 == "prepared" {
        way = $1 == "position" ? "reachable" : "prepared"
        split($4, c, " "); split($5, a, " "); split($7, w, " ")
        print g, r, way, $2, c[2], a[2] "/" a[3] "/" a[4], a[5], (w[2] == "" ? "-" : w[2])
      }' OFS='\t' "$work/run-$g-$r.txt" >>"$work/all.tsv"
    echo "  build $g repeat $r done; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    g=$((g + 1))
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work/all.tsv" "$work/learn.tsv" "$@" <<'PY'
import os, statistics, sys
from collections import defaultdict
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
builds = sys.argv[3:]
cpu = defaultdict(list)        # (build, way, position) -> cpu_ms over repeats
answer, nxt, failed = {}, {}, set()
for g, r, way, pos, ms, ans, step, held in rows:
    cpu[(g, way, pos)].append(float(ms))
    answer[(g, way, pos)] = ans
    nxt[(g, way, pos)] = step
    if held == "FAILS":
        failed.add((g, way, pos))
print("\n%-6s %-10s %9s %12s %12s %9s" % ("build", "way", "positions", "median_ms", "worst_ms", "over_300"))
for g in sorted({k[0] for k in cpu}):
    for way in ("reachable", "prepared"):
        medians = [statistics.median(v) for (gg, w, p), v in cpu.items() if gg == g and w == way]
        if medians:
            print("%-6s %-10s %9d %12.1f %12.1f %9d" % (g, way, len(medians), statistics.median(medians),
                                                      max(medians), sum(1 for m in medians if m > 300)))
for g, way, pos in sorted(failed):
    print("WAY FAILS: build %s %s %s" % (g, way, pos))
reference = {p: a for (g, w, p), a in answer.items() if g == "0" and w == "reachable"}
refnext = {p: s for (g, w, p), s in nxt.items() if g == "0" and w == "reachable"}
for (g, w, p), a in sorted(answer.items()):
    if p in reference and a != reference[p]:
        print("ANSWER DIFFERS: build %s %s %s: %s against %s" % (g, w, p, a, reference[p]))
nextDiff = sum(1 for (g, w, p), s in nxt.items() if p in refnext and s != refnext[p])
print("answers (verdict/every crystal/moves still needed) compared with build 0's reachable way; next steps that differ (another first step of an equally short way): %d" % nextDiff)
learn = defaultdict(list)  # (build, level) -> (cpu_ms, search_MB, kept_MB) over repeats
if os.path.exists(sys.argv[2]):
    for g, level, ms, search, kept, source in (l.rstrip("\n").split("\t") for l in open(sys.argv[2])):
        learn[(g, level)].append((float(ms), float(search), float(kept), source))
if learn:
    print("\nlearning a level from its start, or reading the learning it ships (medians over the repeats)")
    print("%-6s %-34s %12s %10s %9s  %s" % ("build", "level", "cpu_ms", "search_MB", "kept_MB", "from"))
    for (g, level), runs in sorted(learn.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        print("%-6s %-34s %12.0f %10.1f %9.1f  %s" % (g, level, *(statistics.median(r[i] for r in runs) for i in range(3)),
                                                    runs[0][3]))
for i, b in enumerate(builds):
    print("build %d: %s" % (i, b))
PY
