#!/usr/bin/env bash
# Checks that two builds of tarvo-run leave the same result files: every
# example of examples/ shortened to a few steps, and the lid-driven cavity
# refined to about 10^4 cells, each run to its end and once stopped after its
# third step (the Stop path brings the last completed step back), with 1 and
# 8 worker threads. The field file (.TVO) and the restart file (.TVR) must
# be identical byte for byte, and so must the log (.LOG) but for the lines
# that carry the folder, the date and the elapsed time; after a stop the two
# scales in the restart file's second line are left out, as they come from
# the partly iterated step, however far it got.
#   bench/same_results.sh OLD/tarvo-run NEW/tarvo-run
# Exit status 0 when every pair matches.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OLD-TARVO-RUN NEW-TARVO-RUN" >&2; exit 2; }
old="$(readlink -f "$1")"
new="$(readlink -f "$2")"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
threads="${THREADS:-1 8}"
modes="${MODES:-end stop}"

# Six steps, a record every second step; the cavity also refined.
python3 - "$root/examples" "$work" <<'PY'
import glob, os, re, sys
def shorten(src, dt=None):
    if dt is None:
        dt = float(re.search(r'\$DELT\s+(\S+)', src).group(1))
    s = re.sub(r'(\$DELT\s+)\S+', lambda m: m.group(1) + '%.14E' % dt, src)
    s = re.sub(r'(\$TEND\s+)\S+', lambda m: m.group(1) + '%.14E' % (6 * dt), s)
    s = re.sub(r'(\$TGRID_A\s+)\S+', lambda m: m.group(1) + '%.14E' % (2 * dt), s)
    return s, dt
for path in sorted(glob.glob(sys.argv[1] + '/*.TVL')):
    name = os.path.basename(path)[:-4]
    s, dt = shorten(open(path, encoding='utf-8-sig').read())
    open('%s/%s.TVL' % (sys.argv[2], name), 'w', encoding='utf-8-sig').write(s)
    open('%s/%s.stop' % (sys.argv[2], name), 'w').write('%.14E\n' % (2.5 * dt))
src = open(sys.argv[1] + '/Cavity.TVL', encoding='utf-8-sig').read()
out, inseg = [], False
for l in src.split('\n'):
    if l.startswith('$SEG_LINE'): inseg = True
    elif l.startswith('$END'): inseg = False
    elif inseg: l = l.replace('    20     1', '%6d     1' % 64, 1)
    out.append(l)
s, dt = shorten('\n'.join(out), 5e-4)
open(sys.argv[2] + '/Cavity1e4.TVL', 'w', encoding='utf-8-sig').write(s)
open(sys.argv[2] + '/Cavity1e4.stop', 'w').write('%.14E\n' % (2.5 * dt))
PY

same() { # a b: the same file, the log without its folder, date and time lines
  case "$1" in
    # After a stop, the scales in the restart file's second line are those of
    # the partly iterated step, whose length depends on when the stop came.
    *stop/*.TVR) cmp -s <(sed 2d "$1") <(sed 2d "$2") &&
                 [ "$(sed -n 2p "$1" | cut -d, -f1-4)" = "$(sed -n 2p "$2" | cut -d, -f1-4)" ] ;;
    *.LOG) cmp -s <(grep -v -e '\[Path\] ' -e '^\[Execution date\]' -e 'Elapsed (CPU) time' "$1") \
                  <(grep -v -e '\[Path\] ' -e '^\[Execution date\]' -e 'Elapsed (CPU) time' "$2") ;;
    *) cmp -s "$1" "$2" ;;
  esac
}

failures=0
for tvl in "$work"/*.TVL; do
  name="$(basename "$tvl" .TVL)"
  for t in $threads; do
    for mode in $modes; do
      args=()
      [ "$mode" = stop ] && args=(--stop-after "$(cat "$work/$name.stop")")
      for side in old new; do
        d="$work/$side-$name-$t-$mode"; mkdir -p "$d"; cp "$tvl" "$d/"
        bin="$old"; [ "$side" = new ] && bin="$new"
        (cd "$d" && TARVO_THREADS=$t "$bin" "$name.TVL" "${args[@]}" > out.txt 2>&1)
        echo $? > "$d/status"
      done
      a="$work/old-$name-$t-$mode"; b="$work/new-$name-$t-$mode"
      verdict=same
      cmp -s "$a/status" "$b/status" || verdict="exit status $(cat "$a/status") vs $(cat "$b/status")"
      for ext in TVO TVR LOG; do
        if [ ! -f "$a/$name.$ext" ] && [ ! -f "$b/$name.$ext" ]; then continue; fi
        if ! same "$a/$name.$ext" "$b/$name.$ext"; then
          verdict="$verdict, $ext differs"
          [ "$verdict" = "same, $ext differs" ] && verdict="$ext differs"
        fi
      done
      steps="$(grep -c '^step ' "$b/out.txt")"
      printf "%-18s %2s threads %-4s exit %s, %2s steps: %s\n" "$name" "$t" "$mode" "$(cat "$b/status")" "$steps" "$verdict"
      [ "$verdict" = same ] || failures=$((failures + 1))
    done
  done
done
echo "$failures difference(s)"
[ "$failures" -eq 0 ]
