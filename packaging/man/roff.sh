#!/bin/sh
# roff.sh PAGE.scd PAGE.1: the manual page in roff, and PAGE.1.gz beside it for installing.
# scdoc turns hyphenation off before .TH, which turns it back on: the patterns are English and
# would break Italian words in the wrong places, so it is turned off again after .TH.
set -e
scdoc < "$1" | sed '/^\.TH /a .nh' > "$2.tmp"
mv "$2.tmp" "$2"
gzip -9nc "$2" > "$2.gz"
