#!/usr/bin/env bash
# man_check.sh VELANDRA_CALC PAGE.1...
# Every manual page renders without a warning, through groff and through man at 80 columns as lintian
# reads it; velandra-calc(1) has an entry for every option that velandra-calc --help lists and for no other,
# each entry says again, word for word, the option's line of --help, and every exit code is documented.
set -euo pipefail
calc=$1
shift
. "$(dirname "$0")/tools.sh"
need groff groff-base
need man man-db

export LC_ALL=C.UTF-8
for page in "$@"; do
    name=$(basename "$page")
    warnings=$(groff -man -t -k -ww -z "$page" 2>&1) || fail "$name: groff failed"
    [ -z "$warnings" ] || fail "$name: groff warns: $warnings"
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "$name: man failed"
    [ -z "$warnings" ] || fail "$name: man warns: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
    for section in NOME SINTASSI DESCRIZIONE "VEDI ANCHE"; do
        grep -qx "$section" <<<"$text" || fail "$name: no $section section"
    done

    if [ "$name" = velandra-calc.1 ]; then
        # OPZIONI, one entry a line: "HEADING<TAB>BODY", the heading as rendered, the body joined.
        entries=$(sed -n '/^OPZIONI/,/^[A-Z]/p' <<<"$text" | sed '1d;$d' | awk '
            { gsub(/\t/, " ") }
            /^       -/ { if (heading != "") print heading "\t" body; sub(/^ +/, ""); heading = $0; body = ""; next }
            heading != "" { body = body " " $0 }
            END { if (heading != "") print heading "\t" body }')
        headings=$(cut -f1 <<<"$entries")
        for option in $(program_options "$calc"); do
            grep -qE -- "(^| )$option( |,|$)" <<<"$headings" || fail "$name: option $option of --help has no entry in OPZIONI"
        done
        for option in $(grep -oE -- '(^|, )--?[a-z][a-z-]*' <<<"$headings" | sed 's/^, //'); do
            [ "$option" = -h ] || program_options "$calc" | grep -qxF -- "$option" ||
                fail "$name: OPZIONI documents $option, which --help does not list"
        done
        # Each option's line of --help is said again in its entry: the same words, whatever the case, the line
        # breaks, the fonts and the typographic dashes and quotes the page is rendered with.
        while IFS=$'\t' read -r heading description; do
            option=${heading%% *}
            entry=$(awk -F'\t' -v option="$option" '{ split($1, words, / |, /); for (i in words) if (words[i] == option) print $1 "\t" $2 }' <<<"$entries")
            [ -n "$entry" ] || continue
            [ "$(normalized "${entry%%$'\t'*}")" = "$(normalized "$heading")" ] ||
                fail "$name: OPZIONI heads $option with '${entry%%$'\t'*}', --help with '$heading'"
            [[ "$(normalized "${entry#*$'\t'}")" == *"$(normalized "$description")"* ]] ||
                fail "$name: the entry of $option does not say what --help says: '$description'"
        done < <(help_entries "$calc")
        codes=$(sed -n '/^CODICI DI USCITA/,/^[A-Z]/p' <<<"$text" | grep -oE '^ +[0-9]+$' | tr -d ' ' | tr '\n' ' ')
        # The exit codes --help lists after "Uscita:", each "N meaning".
        expected=$("$calc" --help | sed -n '/^Uscita:/,$p' | grep -oE '(^|[:,] )[0-9]+ ' | grep -oE '[0-9]+' | tr '\n' ' ')
        [ -n "$expected" ] || fail "$name: --help lists no exit codes"
        [ "$codes" = "$expected" ] || fail "$name: exit codes documented: '$codes', --help lists '$expected'"
    fi
    echo "$name: checked"
done
[ "$failures" -eq 0 ] && echo "manual pages: ok"
exit $((failures > 0))
