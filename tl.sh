#!/bin/bash
# One entry point for a fresh Debian 12 machine:
#   ./tl.sh run    install what is missing, build, start the controller
#   ./tl.sh test   install what is missing, build (normal and sanitizer builds), run every test
# Run as root (or with sudo available) so missing packages can be installed and the network
# test bed can make its namespaces.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

PACKAGES=(build-essential cmake ninja-build ccache lld pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5charts5-dev qttranslations5-l10n
    iproute2 curl xvfb imagemagick fonts-noto-cjk fonts-liberation python3)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else echo "tl.sh: '$*' needs root" >&2; return 1; fi
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "tl.sh: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$top"
# The builds precompile Qt's headers: ccache caches those compiles only with this sloppiness.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# renice_tree <niceness> <pid>: the process and all its descendants (from /proc: a fresh machine
# may lack procps).
renice_tree() {
    local child
    renice -n "$1" -p "$2" >/dev/null 2>&1 || true
    # shellcheck disable=SC2013 # the file holds pids separated by blanks
    for child in $(cat /proc/"$2"/task/*/children 2>/dev/null); do
        renice_tree "$1" "$child"
    done
}

build() { # build <dir> [cmake options...]: every target of the tree (TL_TARGETS: only those)
    local dir=$1; shift
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$jobs" ${TL_TARGETS:+--target $TL_TARGETS}
}

case "${1:-}" in
run)
    install_missing
    # Only what running needs: the three programs and what they start (file server, qorvex
    # stand-in, program-folder files, translations); the tests and benchmarks wait for 'test'.
    TL_TARGETS="TambrelLink3 NodeFlasher echoScout" build build
    exec ./build/bin/TambrelLink3
    ;;
test)
    install_missing
    # Both trees, their tests' files and the compiler cache. Too little disk shows only as odd
    # test failures (a simulator's log that stays empty), so it is said first.
    need_gb=10
    free_gb=$(df -Pk "$top" | awk 'NR == 2 { print int($4 / 1048576) }')
    if [ "${free_gb:-0}" -lt "$need_gb" ]; then
        echo "tl.sh: warning: ${free_gb} GB free beside the tree; the builds and tests need about ${need_gb} GB" >&2
    fi
    build build
    # A packager or an IDE configures with CMake's default generator, whose steps make no folder
    # for their outputs: one small test program built that way (seconds, even cold) keeps that
    # build working.
    status=0
    makelog="$top/build-make/build.log"
    mkdir -p build-make
    if ! { cmake -S "$top" -B build-make -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        cmake --build build-make -j "$jobs" --target tst_resourcepaths; } >"$makelog" 2>&1; then
        echo "tl.sh: the build with the default generator (Unix Makefiles) failed:" >&2
        tail -20 "$makelog" >&2
        status=1
    fi
    # Every test again, under AddressSanitizer and UBSan (core and widget libraries, devsim and the
    # end-to-end tests). Priorities, so that no test waits long for a core even when every core
    # also runs other work at normal priority:
    # - The sanitizer tree is built at the lowest priority beside the normal tests: a build has no
    #   time limit, and it takes only what the normal tests leave (their end-to-end tests run one
    #   at a time and mostly wait). Once they are done the build goes back to our own priority
    #   (lowering a priority again needs root; otherwise it just finishes slower).
    # - No test ever runs at the lowest priority: beside a busy loop of normal priority such a
    #   process gets about 1/70 of a core, and tests that take a second alone miss their limits.
    #   The sanitizer unit tests run once the normal tests are done, at our priority, one per core
    #   and each with 1 GB of free memory (a sanitizer test program holds a few hundred MB); on a
    #   busy machine each gets at least half a core, well within its limit.
    # - Its end-to-end tests come last, each in a bed of its own: one for every two cores (at least
    #   two), since each runs an instrumented controller and an instrumented simulator, which
    #   answer within the devices' limits only when neither waits long for a core.
    asanlog="$top/build/asan-test.log"
    (
        renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
        build build-asan -DTL_BUILD_GUI=ON -DTL_BUILD_BED_TESTS=ON -DTL_SANITIZE=ON -DTL_BUILD_BENCH=OFF
    ) >"$asanlog" 2>&1 &
    asan=$!
    rm -f build/ctest.log build-asan/ctest-unit.log build-asan/ctest-bed.log
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -O "$top/build/ctest.log" -j "$jobs") || status=1
    renice_tree "$(nice)" "$asan"
    if wait "$asan"; then
        memjobs=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
        unitjobs=$((memjobs < jobs ? memjobs : jobs))
        unitjobs=$((unitjobs > 0 ? unitjobs : 1))
        bedjobs=$((jobs / 2 > 2 ? jobs / 2 : 2))
        (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -O "$top/build-asan/ctest-unit.log" -L unit -j "$unitjobs") >>"$asanlog" 2>&1 ||
            status=1
        (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -O "$top/build-asan/ctest-bed.log" -L bed -j "$bedjobs") >>"$asanlog" 2>&1 ||
            status=1
    else
        status=1
    fi
    echo "tl.sh: sanitizer build and tests:"
    cat "$asanlog"
    # The tests' own logs are long: what failed, and where, once more at the very end.
    if [ "$status" != 0 ]; then
        echo "tl.sh: failures (normal tree, then sanitizer tree):"
        # A build stopped by an error (or a full disk) says so here, not only in the long log above.
        grep -aE '^FAILED: |: error: |fatal error|No space left' "$asanlog" | head -20 || true
        grep -aE '\*\*\* |: error: |Cannot create|CMake Error' "$makelog" | head -10 || true
        for log in build/ctest.log build-asan/ctest-unit.log build-asan/ctest-bed.log; do
            [ -f "$log" ] || continue
            echo "== $log"
            grep -aE '^(FAIL!  |   Loc: |QFATAL)|ERROR: (Address|Leak)Sanitizer|runtime error:|^SUMMARY: |^    #[0-9]+ 0x|Segmentation|Child aborted|\*\*\*(Failed|Timeout|Exception)' "$log" |
                head -150 || true
        done
        echo "tl.sh: free disk at the end (a run needs about ${need_gb} GB):"
        df -h "$top" "${TMPDIR:-/tmp}" || true
    fi
    exit $status
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
