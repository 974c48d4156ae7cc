#!/usr/bin/env bash
# Start-up of velandra, its first switch to a calculator window and the first opening of a view.
#
#   bench/startup.sh [BUILD_DIR]      default build/startup, configured (Release, benchmarks on) and built here
#
#   RUNS=15               launches of each program for the time to window
#   SWITCH_RUNS=21        processes for the first switch (it happens once per process)
#   VIEW_RUNS=21          processes for the first opening of a "Componenti reali" view
#   TIME_TO_WINDOW=...    the timing tool (default ../shared/tools/time-to-window, beside the repository)
#
# 1. Time to window: time-to-window launches velandra and a bare Qt window alternately in one Xvfb and
#    gives the median of each and their median ratio. Target: velandra at most 1.10 times the bare window.
# 2. First switch: bench/first_switch times MainWindow::switchTo(0), which builds all four calculator
#    windows and shows the first, under the offscreen platform and, when Xvfb is there, under xcb.
#    Target: median under 30 ms.
# 3. First view: bench/first_view times CalculatorForm::openRealParts() on a shown window, which loads the
#    view's library (with Qt Charts and Qt Svg), builds the view and shows it, until its first paint.
#    Target under Xvfb: median under 150 ms.
# Exit status: 0 within every target, 1 a target missed, 2 nothing could be measured.
# Needs: xvfb xdotool (and what the build needs: qt6-base-dev cmake g++ libbenchmark-dev).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/startup}
runs=${RUNS:-15}
switch_runs=${SWITCH_RUNS:-21}
view_runs=${VIEW_RUNS:-21}
ttw=${TIME_TO_WINDOW:-../shared/tools/time-to-window}
max_ratio=1.10
max_switch_ms=30
max_view_ms=150

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELANDRA_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
fi
targets=(velandra)
# Read the whole target list first: grep -q would close the pipe early and fail it under pipefail.
build_targets=$(cmake --build "$build" --target help 2>/dev/null)
for bench in first_switch first_view; do
  if grep -qw $bench <<<"$build_targets"; then
    targets+=($bench)
  fi
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
velandra=$build/app/velandra
first_switch=$build/bench/first_switch
first_view=$build/bench/first_view
[[ -x $velandra ]] || { echo "startup.sh: $velandra was not built" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work   # Qt wants one; a desktop session would provide it
missed=0

# "median min max" of the numbers in a file, in milliseconds from microseconds.
stats_ms() {
  sort -n "$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f\n", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}

# ---------------------------------------------------------------- 1. time to window
echo "== time to window: velandra against a bare Qt window, $runs launches each, alternating"
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "startup.sh: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[[ -x $ttw ]] || { echo "startup.sh: $ttw not found (set TIME_TO_WINDOW)" >&2; exit 2; }
# time-to-window starts Xvfb without -noreset, so the server resets each time its last client (one of
# the tool's own xdotool polls) goes away, and a program launched during a reset cannot connect and
# aborts, ending the whole run. The Xvfb it finds first on PATH keeps the server up instead.
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s -noreset "$@"\n' "$(command -v Xvfb)" >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
ratio=""
for attempt in 1 2 3; do
  if PATH=$work/bin:$PATH "$ttw" --runs "$runs" --title Velandra -- "$velandra" >"$work/ttw" 2>&1; then
    ratio=$(awk '/^ratio /{ print $2 }' "$work/ttw")
    break
  fi
  echo "(attempt $attempt did not finish: $(tail -n 1 "$work/ttw"))"
done
if [[ -n $ratio ]]; then
  sed 's/^program     /velandra    /' "$work/ttw"
  if awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r <= m) }'; then
    echo "start-up: ratio $ratio, within the target of $max_ratio"
  else
    echo "start-up: ratio $ratio, OVER the target of $max_ratio"
    missed=1
  fi
else
  echo "start-up: not measured"
  cat "$work/ttw"
fi

# One Xvfb for the measures below, started on first need; false without Xvfb.
start_xvfb() {
  [[ -n $xvfb_pid ]] && return 0
  command -v Xvfb >/dev/null || return 1
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
}

# Runs PROGRAM RUNS times under PLATFORM; each prints "KEY <us>" and "painted <us>". Prints both medians on
# one line headed LABEL and CALL, and leaves them in call_med and painted_med (ms).
measure_first() { # program runs key call platform label
  : >"$work/call"
  : >"$work/painted"
  local out
  for _ in $(seq "$2"); do
    out=$(QT_QPA_PLATFORM=$5 "$1" 2>/dev/null) || { echo "$(basename "$1") failed under $5" >&2; return 1; }
    awk -v key="$3" '$1 == key { print $2 }' <<<"$out" >>"$work/call"
    awk '/^painted /{ print $2 }' <<<"$out" >>"$work/painted"
  done
  read -r call_med min max < <(stats_ms "$work/call")
  printf "%-10s %s median %5.1f ms (min %.1f, max %.1f)" "$6" "$4" "$call_med" "$min" "$max"
  read -r painted_med pmin pmax < <(stats_ms "$work/painted")
  printf "   until painted median %5.1f ms (min %.1f, max %.1f)\n" "$painted_med" "$pmin" "$pmax"
}

# ---------------------------------------------------------------- 2. first switch
measure_switch() { # platform label
  measure_first "$first_switch" "$switch_runs" switch "switchTo(0)" "$1" "$2" || return 1
  if ! awk -v v="$call_med" -v m="$max_switch_ms" 'BEGIN { exit !(v < m) }'; then
    echo "first switch under $2: OVER the target of $max_switch_ms ms"
    missed=1
  fi
}

echo
echo "== first switch: all four calculator windows built, the first shown, $switch_runs processes"
if [[ ! -x $first_switch ]]; then
  echo "first switch: not measured, bench/first_switch is not part of this build"
else
  measure_switch offscreen offscreen
  if start_xvfb; then
    DISPLAY=":$(cat "$work/display")" measure_switch xcb "xcb (Xvfb)"
  else
    echo "xcb: not measured, Xvfb is missing"
  fi
  echo "target: switchTo(0) median under $max_switch_ms ms"
fi

# ---------------------------------------------------------------- 3. first view
measure_view() { # platform label
  measure_first "$first_view" "$view_runs" open "openRealParts()" "$1" "$2" && view_painted=$painted_med
}

echo
echo "== first view: a \"Componenti reali\" view opened on a shown window, library loaded, $view_runs processes"
if [[ ! -x $first_view ]]; then
  echo "first view: not measured, bench/first_view is not part of this build"
else
  measure_view offscreen offscreen
  if start_xvfb; then
    DISPLAY=":$(cat "$work/display")" measure_view xcb "xcb (Xvfb)"
    if ! awk -v v="$view_painted" -v m="$max_view_ms" 'BEGIN { exit !(v < m) }'; then
      echo "first view under Xvfb: OVER the target of $max_view_ms ms"
      missed=1
    fi
  else
    echo "xcb: not measured, Xvfb is missing"
  fi
  echo "target: under Xvfb, until painted, median under $max_view_ms ms"
fi

if [[ -z $ratio ]]; then
  exit 2
fi
exit $missed
