#!/usr/bin/env bash
# version_check.sh VERSION METAINFO CHANGELOG VELANDRA_CALC
# The project's version is the one the software centres, the Debian changelog and --version show: a new
# version needs its release entry in the metadata and in the changelog.
set -euo pipefail
version=$1 metainfo=$2 changelog=$3 calc=$4
. "$(dirname "$0")/tools.sh"
release=$(grep -oE '<release [^>]*version="[^"]+"' "$metainfo" | head -1 | sed -E 's/.*version="([^"]+)"/\1/')
[ "$release" = "$version" ] || fail "newest release in $(basename "$metainfo") is '$release', the project is $version"
entry=$(head -1 "$changelog")
[[ $entry == "velandra ($version) "* ]] || fail "changelog starts with '$entry', the project is $version"
[ "$("$calc" --version)" = "velandra-calc $version" ] || fail "velandra-calc --version says '$("$calc" --version)'"
[ "$failures" -eq 0 ] && echo "version $version everywhere"
exit $((failures > 0))
