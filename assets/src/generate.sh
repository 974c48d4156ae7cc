#!/usr/bin/env bash
# Regenerates every picture in assets/ from the sources in assets/src/:
#   schematics.py -> SVG -> rsvg-convert -> PNG -> jpeg.py -> *.jpg
#                        -> rsvg-convert at twice the size -> *@2x.png (high-density screens)
#   icon.py       -> velandra.ico, velandra.svg, velandra-16.png, velandra-32.png
#                    velandra.svg -> rsvg-convert -> velandra-{22,24,48,64,128,256}.png
# The results are committed; building the program never runs this.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
assets=$(dirname "$src")
py=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1   # keep assets/src free of __pycache__

# Drawing tools, installed from Debian only when missing.
missing=()
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
[ -x "$py" ] || missing+=(python3)
"$py" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
fc-list 2>/dev/null | grep 'DejaVuSans\.ttf' >/dev/null || missing+=(fonts-dejavu-core fontconfig)
if [ ${#missing[@]} -gt 0 ]; then
    echo "generate.sh: installing ${missing[*]}" >&2
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" "$src/schematics.py" "$work"
for name in current_sensor voltage_sensor bridge_transducer linearized_bridge; do
    rsvg-convert "$work/$name.svg" -o "$work/$name.png"
    "$py" "$src/jpeg.py" "$work/$name.png" "$assets/$name.jpg"
    echo "wrote assets/$name.jpg"
    # Lossless: at twice the size every line and glyph edge lands on the device pixel grid.
    rsvg-convert -z 2 "$work/$name.svg" -o "$assets/$name@2x.png"
    echo "wrote assets/$name@2x.png"
done

"$py" "$src/icon.py" "$assets/velandra.ico" "$assets/velandra.svg" "$assets/velandra"
# 16 and 32 are the hand-tuned pixel images of the .ico; every other size comes from the outlines.
for size in 22 24 48 64 128 256; do
    rsvg-convert -w $size -h $size "$assets/velandra.svg" -o "$assets/velandra-$size.png"
done
echo "wrote assets/velandra.ico assets/velandra.svg assets/velandra-{16,22,24,32,48,64,128,256}.png"
