# Sourced by the packaging checks. need TOOL PACKAGE: a missing tool skips the check (exit 77, CTest
# reports it) on a developer's machine, and fails it under CI, where make test has installed every tool.
need()
{
    command -v "$1" >/dev/null 2>&1 && return 0
    if [ -n "${CI-}" ]; then
        echo "FAIL: $1 is missing (apt-get install $2)"
        exit 1
    fi
    echo "skipped: $1 is missing (apt-get install $2)"
    exit 77
}

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The options velandra-calc lists in its --help, one a line, --help and --version included.
program_options()
{
    { "$1" --help | grep -oE -- '--[a-z][a-z-]*'; printf '%s\n' --help --version; } | sort -u
}
