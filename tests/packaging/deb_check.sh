#!/usr/bin/env bash
# deb_check.sh STEP BUILD_DIR WORK_DIR SOURCE_DIR VERSION
# The .deb as a Debian user gets it. STEP is one of:
#   build      cpack makes the package in WORK_DIR/deb from the build in BUILD_DIR
#   contents   dpkg -c and dpkg -f: every installed file in place, the dependencies computed and added
#   installed  dpkg -x into a private scratch root: velandra-calc runs from there, the manual pages and the
#              metadata are whole, and nothing points back into the source or build tree
#   lintian    lintian finds no error and no warning (the info tags left are printed)
set -euo pipefail
step=$1 build=$2 work=$3 source=$4 version=$5
. "$(dirname "$0")/tools.sh"
deb=$work/deb/velandra_${version}_$(dpkg --print-architecture).deb
app_id=io.github.velandra.Velandra

if [ "$step" != build ] && [ ! -f "$deb" ]; then
    echo "no $deb: packaging.deb.build did not make it"
    [ -n "${CI-}" ] && exit 1
    exit 77
fi

case $step in
build)
    need cpack cmake
    need dpkg-shlibdeps dpkg-dev
    need file file
    rm -rf "$work/deb"
    cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake"
    [ -f "$deb" ] || { echo "FAIL: $deb was not made"; exit 1; }
    ;;

contents)
    listing=$(dpkg -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
    for file in /usr/bin/velandra /usr/bin/velandra-calc /usr/lib/velandra/plugins/libvelandra_real_parts.so \
        /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
        /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
        /usr/share/man/man1/velandra.1.gz /usr/share/man/man1/velandra-calc.1.gz \
        /usr/share/bash-completion/completions/velandra-calc \
        /usr/share/doc/velandra/copyright /usr/share/doc/velandra/changelog.gz; do
        grep -qxF "$file" <<<"$listing" || fail "$file is not in the package"
    done
    for size in 16 22 24 32 48 64 128 256; do
        grep -qxF "/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" <<<"$listing" ||
            fail "the ${size}x$size icon is not in the package"
    done
    depends=$(dpkg -f "$deb" Depends)
    echo "Depends: $depends"
    # Computed from the binaries by dpkg-shlibdeps, and the two the program needs without linking them.
    for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6svg6 \
        fonts-liberation qt6-translations-l10n; do
        tr ',' '\n' <<<"$depends" | awk '{print $1}' | grep -qxF "$package" || fail "Depends lacks $package"
    done
    [ "$(dpkg -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg -f "$deb" Version), not $version"
    ;;

installed)
    need man man-db
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg -x "$deb" "$root"
    expected=$'R=75.7500\nR1=18.3906'
    actual=$(LC_ALL=C "$root/usr/bin/velandra-calc" corrente)
    [ "$actual" = "$expected" ] || fail "velandra-calc corrente printed: $actual"
    [ "$("$root/usr/bin/velandra-calc" --version)" = "velandra-calc $version" ] || fail "--version is not $version"
    for page in velandra velandra-calc; do
        text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
        grep -q '^NOME' <<<"$text" || fail "man $page shows no NOME section: $text"
    done
    # The installed program runs from wherever it was put: no path into the tree it was built from.
    for tree in "$source" "$build"; do
        if grep -rlF "$tree" "$root"; then fail "the files above name $tree"; fi
    done
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    elif [ -n "${CI-}" ]; then
        fail "appstreamcli is missing (apt-get install appstream)"
    fi
    ;;

lintian)
    need lintian lintian
    # As root lintian only warns that it would rather not be; the package is read, never installed.
    # Its own scratch files (it leaves some behind) go into a private folder removed on exit.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    status=0
    report=$(TMPDIR=$scratch lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
    grep -v '^running with root' <<<"$report" || true
    [ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit $status)"
    ;;

*)
    echo "unknown step $step"
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] && echo "$step: ok"
exit $((failures > 0))
