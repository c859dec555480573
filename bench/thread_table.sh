#!/usr/bin/env bash
# Time per step, speed-up and peak memory per cell of the lid-driven cavity
# refined to about 10^4 and 10^5 cells, run by tarvo-run with 1, 2, 4 and 8
# worker threads (TARVO_THREADS), then iteration_bench at the same counts.
# Uses the Release build of bench/build.sh; results go to stdout. The
# machine is shared: repeat and compare runs made close together.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BENCH_BIN:-$root/build-bench/bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
threads="${THREADS:-1 2 4 8}"

# The example with its sides divided more finely and a step that the
# explicit momentum update of that mesh takes; a few steps.
python3 - "$root/examples/Cavity.TVL" "$work" <<'PY'
import re, sys
src = open(sys.argv[1], encoding='utf-8-sig').read()
for name, div, dt, steps in [('Cavity1e4', 64, 5e-4, 3), ('Cavity1e5', 202, 8e-5, 2)]:
    s = re.sub(r'(\$DELT\s+)\S+', lambda m: m.group(1) + '%.14E' % dt, src)
    s = re.sub(r'(\$TEND\s+)\S+', lambda m: m.group(1) + '%.14E' % (steps * dt), s)
    out, inseg = [], False
    for l in s.split('\n'):
        if l.startswith('$SEG_LINE'): inseg = True
        elif l.startswith('$END'): inseg = False
        elif inseg: l = l.replace('    20     1', '%6d     1' % div, 1)
        out.append(l)
    open(sys.argv[2] + '/' + name + '.TVL', 'w', encoding='utf-8-sig').write('\n'.join(out))
PY

printf '%-10s %7s %8s %s\n' case threads cells "step seconds ... | peak KB"
for doc in Cavity1e4 Cavity1e5; do
  for t in $threads; do
    d="$work/$doc-$t"; mkdir -p "$d"; cp "$work/$doc.TVL" "$d/"
    (cd "$d" && TARVO_THREADS=$t /usr/bin/time -f "peakKB %M" "$bin/../tarvo-run" "$doc.TVL" > out.txt 2>&1) || true
    printf '%-10s %7s %8s %s | %s\n' "$doc" "$t" "$(awk '/^mesh/{print $2}' "$d/out.txt")" \
      "$(awk '/^step/{printf "%s ", $3}' "$d/out.txt")" "$(awk '/^peakKB/{print $2}' "$d/out.txt")"
  done
done
for size in 70 220; do
  for t in $threads; do
    echo "# iteration_bench $size, $t threads"
    TARVO_THREADS=$t "$bin/iteration_bench" "$size" | grep -v '^#'
  done
done
