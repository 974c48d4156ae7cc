#!/usr/bin/env bash
# Screenshot of one calculator window, as a desktop at a given scale factor shows it.
#
#   bash packaging/screenshots/take.sh VELANDRA SCALE OPTION OUT.png [X,Y]
#
# VELANDRA the program (build/release/app/velandra), SCALE the Qt scale factor (1, 1.5, 2...), OPTION the
# main window's option that opens the calculator (1 corrente, 2 tensione, 3 ponte, 4 linearizzato), X,Y a
# point of the calculator window to click first, in logical pixels (1032,288 is "Calcola R e R1").
# The screenshot shipped for the software centres is: take.sh VELANDRA 1 1 corrente.png 1032,288
# Runs the program in a private Xvfb; needs xvfb, xdotool and imagemagick (apt-get install them).
set -euo pipefail

program=$1 scale=$2 option=$3 out=$4 press=${5-}
titles=("" "Sensore di corrente" "Sensore di tensione" "Trasduttore a ponte" "Ponte linearizzato")
title=${titles[$option]}
# Where each option sits in the main window, in logical pixels: its centre, from the window table.
xs=(0 328 340 349 350)
ys=(0 108 172 284 352)

for tool in Xvfb xdotool import; do
    command -v $tool >/dev/null || { echo "take.sh: $tool is missing" >&2; exit 1; }
done

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 2600x1800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
app=$!
main=$(xdotool search --sync --onlyvisible --name '^Velandra$' | head -1)
sleep 0.5
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
xdotool mousemove --window "$main" "$(px "${xs[$option]}")" "$(px "${ys[$option]}")" click 1
window=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
sleep 0.5
if [ -n "$press" ]; then
    xdotool mousemove --window "$window" "$(px "${press%,*}")" "$(px "${press#*,}")" click 1
    sleep 0.5
fi
import -window "$window" "$out"
echo "wrote $out ($title, scale $scale)"
