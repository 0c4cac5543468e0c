#!/usr/bin/env bash
# The program's start-up against a bare GLFW + OpenGL window that draws one cleared frame: both are
# started in turn on one virtual display, and each time runs from the launch until its window is
# mapped (the program maps its window only once its first frame is drawn), as map_watch, a client
# waiting on the display beside bare_window, reports it. A first round warms the file cache and is
# not counted. Prints every time, both medians, their ratio and the median of the ratios of each
# round's pair: shared machines are noisy, and a pair started together sees the same load, so that
# median is the steadier figure. Compare ratios of one run, over several rounds.
# usage: startup_ratio.sh <qelvon> <bare_window> [rounds]   (the bare window and map_watch are
# bench targets; needs Xvfb)
set -uo pipefail

usage="usage: startup_ratio.sh <qelvon> <bare_window> [rounds]"
qelvon=${1:?$usage}
bare=${2:?$usage}
runs=${3:-11}
watcher=$(dirname "$bare")/map_watch
command -v Xvfb >/dev/null 2>&1 || { echo "startup_ratio.sh: Xvfb is not installed" >&2; exit 1; }
[ -x "$watcher" ] || { echo "startup_ratio.sh: $watcher is not built (it needs libx11-dev)" >&2; exit 1; }

work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1400x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
cleanup() {
  [ -n "${maps_PID:-}" ] && kill "$maps_PID" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "startup_ratio.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

coproc maps { "$watcher" 2>"$work/map_watch.log"; }
read -r -t 10 ready <&"${maps[0]}" && [ "$ready" = ready ] || { echo "startup_ratio.sh: map_watch did not start" >&2; exit 1; }

# Microseconds from the launch until the window of that title is mapped; "failed" when none is
# within ten seconds.
time_to_map() {  # title, command...
  local name=$1
  shift
  local start=${EPOCHREALTIME//[!0-9]/} mapped="" at title pid  # microseconds, whatever the radix
  "$@" >/dev/null 2>&1 &
  pid=$!
  while read -r -t 10 at title <&"${maps[0]}"; do
    if [ "$title" = "$name" ]; then
      mapped=$at
      break
    fi
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -n "$mapped" ]; then echo $((mapped - start)); else echo failed; fi
}

time_to_map "Bare window" "$bare" >/dev/null
time_to_map "QELVON Linear Algebra" "$qelvon" >/dev/null
program_times=()
bare_times=()
for round in $(seq "$runs"); do
  # Each goes first in every other round, so that neither always starts after the other's teardown.
  if ((round % 2)); then
    bare_times+=("$(time_to_map "Bare window" "$bare")")
    program_times+=("$(time_to_map "QELVON Linear Algebra" "$qelvon")")
  else
    program_times+=("$(time_to_map "QELVON Linear Algebra" "$qelvon")")
    bare_times+=("$(time_to_map "Bare window" "$bare")")
  fi
done
if printf '%s\n' "${program_times[@]}" "${bare_times[@]}" | grep -q failed; then
  echo "startup_ratio.sh: a window never appeared (program: ${program_times[*]}; bare: ${bare_times[*]})" >&2
  exit 1
fi

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
program_median=$(median "${program_times[@]}")
bare_median=$(median "${bare_times[@]}")
echo "qelvon: ${program_times[*]} us (median $program_median)"
echo "bare:   ${bare_times[*]} us (median $bare_median)"
pair_ratios=()
for i in "${!program_times[@]}"; do
  pair_ratios+=("$(awk -v q="${program_times[$i]}" -v b="${bare_times[$i]}" 'BEGIN {printf "%.3f", q / b}')")
done
echo "pairs:  ${pair_ratios[*]}"
awk -v q="$program_median" -v b="$bare_median" 'BEGIN {printf "ratio of the medians %.2f\n", q / b}'
printf '%s\n' "${pair_ratios[@]}" | sort -g | awk -v n="$runs" '{a[NR] = $1} END {printf "median ratio of %d pairs %.2f\n", n, a[int((NR + 1) / 2)]}'
