#!/usr/bin/env bash
# Ironmane against a lean engine on the same scene: bench_render's 200 primitives on a ground
# with fog, one directional light and its interface, 1280x720, at QUALITY (default 2: the
# highlight, no shadows), beside the same scene drawn through Irrlicht (bench/peer/), in one
# Xvfb server on the same Mesa. RUNS pairs, alternating which goes first, each process on its
# own: Irrlicht, Ironmane with its coarse meshes for small distant round shapes, and Ironmane
# without them. Prints each pair's frame times and ratios (Ironmane ÷ Irrlicht: below 1 is a
# lead), their medians, and the load average before and after.
#
#   bench/peer_figures.sh [-n RUNS] [-q QUALITY] [-s SECONDS] [-3] [-p DIR]
#
# -3 times the 3D scene alone, without the interface on either side. -p DIR also writes both
# pictures there (ironmane.png, ironmane_full_detail.png, irrlicht.png),
# to see that the two draw the same scene. Installs what it needs (Irrlicht's headers, Xvfb) and builds the bench preset's two programs.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
runs=9
quality=2
seconds=3
pictures=""
parts=3
peerArgs=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -q) quality="$2"; shift 2 ;;
    -s) seconds="$2"; shift 2 ;;
    -3) parts=1; peerArgs="--scene-only"; shift ;;
    -p) pictures="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ "$quality" != 2 ]; then
  echo "note: the peer's material is our lighting at quality 2 (the highlight, no shadows);" \
       "at quality $quality the two scenes are not lit alike" >&2
fi

"$root/scripts/deps.sh" libirrlicht-dev libgl-dev xvfb xauth
cmake --preset bench -S "$root" > /dev/null
cmake --build --preset bench --target bench_render irrlicht_scene -j4 > /dev/null
build="$root/build/bench/bench"
if [ ! -x "$build/peer/irrlicht_scene" ]; then
  echo "error: $build/peer/irrlicht_scene was not built" >&2
  exit 1
fi

tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
export BUILD="$build" RUNS="$runs" QUALITY="$quality" SECONDS_EACH="$seconds" PICTURES="$pictures"
export PARTS="$parts" PEER_ARGS="$peerArgs"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  set -euo pipefail
  if [ -n "$PICTURES" ]; then
    for b in BM_RenderFrame BM_RenderFrameFullDetail; do
      name=ironmane; [ "$b" = BM_RenderFrameFullDetail ] && name=ironmane_full_detail
      BENCH_RENDER_SCREENSHOT="$PICTURES/$name.png" SDL_VIDEODRIVER=x11 "$BUILD/backend/bench_render" \
        --benchmark_filter="^$b/quality:$QUALITY/parts:$PARTS/" --benchmark_min_time=0.01 > /dev/null 2>&1
    done
    "$BUILD/peer/irrlicht_scene" $PEER_ARGS --screenshot "$PICTURES/irrlicht.png" > /dev/null 2>&1
    echo "pictures in $PICTURES"
  fi
  # The mean frame of one bench_render process: filter, then its real time in ms.
  ours() {
    SDL_VIDEODRIVER=x11 "$BUILD/backend/bench_render" --benchmark_filter="^$1/quality:$QUALITY/parts:$PARTS/" \
      --benchmark_min_time="$SECONDS_EACH" --benchmark_format=json 2> /dev/null |
      awk -F": " "/\"real_time\"/ { gsub(/,/, \"\", \$2); print \$2; exit }"
  }
  peer() {
    "$BUILD/peer/irrlicht_scene" --seconds "$SECONDS_EACH" $PEER_ARGS 2> /dev/null |
      sed -n "s/.*\"mean_ms\": \([0-9.]*\).*/\1/p"
  }
  echo "load average before: $(cut -d" " -f1-3 /proc/loadavg)"
  for i in $(seq "$RUNS"); do
    if [ $((i % 2)) = 1 ]; then
      p="$(peer)"; on="$(ours BM_RenderFrame)"; off="$(ours BM_RenderFrameFullDetail)"
    else
      off="$(ours BM_RenderFrameFullDetail)"; on="$(ours BM_RenderFrame)"; p="$(peer)"
    fi
    [ -n "$p" ] && [ -n "$on" ] && [ -n "$off" ] || { echo "error: a run gave no figure" >&2; exit 1; }
    awk -v i="$i" -v p="$p" -v on="$on" -v off="$off" "BEGIN {
      printf \"pair %d: Irrlicht %.2f ms, Ironmane %.2f ms with coarse meshes (%.2f), %.2f ms without (%.2f)\n\",
        i, p, on, on / p, off, off / p }"
  done
  echo "load average after: $(cut -d" " -f1-3 /proc/loadavg)"
' | tee "$tmp"
awk '
  /^pair/ { n++; gsub(/[(),]/, ""); p[n] = $4; on[n] = $7; r1[n] = $12; off[n] = $13; r2[n] = $16 }
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; i++) b[i] = a[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return (n % 2) ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
  }
  END {
    if (!n) exit 1
    printf "medians of %d pairs: Irrlicht %.2f ms; Ironmane %.2f ms with coarse meshes, ratio %.2f; %.2f ms without, ratio %.2f\n",
      n, median(p, n), median(on, n), median(r1, n), median(off, n), median(r2, n)
  }' "$tmp"
