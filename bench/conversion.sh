#!/usr/bin/env bash
# Whole-run benchmark: converts the bundled sample sky (or the given lat-long
# sky, e.g. a large one from tools/make_sky) at the default sizes (sky 2048,
# environment 1024) and prints wall time, CPU time, peak memory and the time
# of each step from the tool's own timer lines.
#
#   bench/conversion.sh [build directory, default build] [sky.hdr, default sample/sky.hdr]
#
# With ENVCUBE_BENCH_ISA set (generic, avx2 or avx512) the run forces the
# vector paths of the filter and of the BC6H encoder, through the tool's
# benchmark build bench_envcube.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tool="$build/src/envcube"
[ -z "${ENVCUBE_BENCH_ISA:-}" ] || tool="$build/bench/bench_envcube"
[ -x "$tool" ] || { echo "no $tool: build first (cmake --build $build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: run scripts/setup" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sky="${2:-$root/sample/sky.hdr}"
[ -f "$sky" ] || { echo "no sky $sky" >&2; exit 1; }
cp "$sky" "$work/sky.hdr"

/usr/bin/time -v -o "$work/time.txt" "$tool" skySize 2048 envSize 1024 "$work/sky.hdr" > "$work/out.txt"

echo "conversion of ${sky#"$root/"}, skySize 2048, envSize 1024, $(nproc) hardware threads${ENVCUBE_BENCH_ISA:+, vector paths forced to $ENVCUBE_BENCH_ISA}"
awk -F': ' '
  /Elapsed \(wall clock\)/ { wall = $2 }
  /User time \(seconds\)/ { user = $2 }
  /System time \(seconds\)/ { sys = $2 }
  /Maximum resident set size/ { rss = $2 }
  END {
    n = split(wall, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]
    printf "wall        %8.2f s\n", s
    printf "cpu         %8.2f s (user %.2f + system %.2f)\n", user + sys, user, sys
    printf "peak memory %8.0f MB\n", rss / 1024
  }' "$work/time.txt" | sed 's/^\s*//'

# Each timer line named by what it timed: the file a "process" step wrote, the
# level a filter step made.
echo
echo "steps (ms):"
awk '
  /^input size / { cube = (cube == "" ? "sun.dds" : "shadow.dds"); total = 0 }
  /^filter mipmap / { level = $3 }
  /^transform: / { printf "  %-32s %10.1f\n", "transform", $2 }
  /^process: / { pending = $2 }
  /^wrote .*skybox\.dds$/ && pending != "" { n = split($2, a, "/"); printf "  %-32s %10.1f\n", "process " a[n], pending; pending = "" }
  /^  cosinePowerFilter: / { printf "  %-32s %10.1f\n", cube " cosinePowerFilter " level, $2; total += $2 }
  /^compress: / { printf "  %-32s %10.1f\n", cube " cosinePowerFilter sum", total; printf "  %-32s %10.1f\n", cube " compress", $2 }
' "$work/out.txt"
