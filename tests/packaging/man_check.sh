#!/usr/bin/env bash
# man_check.sh VELANDRA_CALC PAGE.1...
# Every manual page renders without a warning, through groff and through man at 80 columns as lintian
# reads it; velandra-calc(1) documents every option that velandra-calc --help lists, and every exit code.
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
        # An option is documented when it heads an entry of OPZIONI (the entries' first lines).
        headings=$(sed -n '/^OPZIONI/,/^[A-Z]/p' <<<"$text" | grep -E '^ {7}-')
        for option in $(program_options "$calc"); do
            grep -qE -- "(^| )$option( |,|$)" <<<"$headings" || fail "$name: option $option of --help has no entry in OPZIONI"
        done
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
