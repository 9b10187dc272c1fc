#!/bin/bash
# A tour of every window as a user sees it: each screenshot case below runs in its own test bed
# under Xvfb, at 1920 x 1080 and at 1366 x 768 (the program's own scaling through TL_SCREEN), and
# writes its pictures in both languages under build/tour/<WxH>/. Also saves what echoScout prints.
# Each case has a time limit; every bed removes its namespaces and processes when its case ends.
#
# usage: tests/tools/tour.sh [--build DIR] [--screens "WxH ..."] [--only WORD] [--wm] [OUTDIR]
#   --only WORD   runs only the cases whose line below contains WORD (e.g. --only dsp)
#   --wm          runs every case under openbox; a case line starting with "wm:" always does
#                 (the keys case needs it: Alt+F4 goes through the window manager)
# Needs root (the test bed), xvfb-run and ImageMagick's import; the test programs must be built.
set -uo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
build="$top/build" screens="1920x1080 1366x768" only="" dpi="" allwm=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$(realpath "$2"); shift 2 ;;
    --screens) screens=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --wm) allwm=openbox; shift ;;
    -*) echo "usage: $0 [--build DIR] [--screens \"WxH ...\"] [--only WORD] [--wm] [OUTDIR]" >&2; exit 2 ;;
    *) break ;;
    esac
done
outdir=$(realpath -m "${1:-$build/tour}")
. "$top/tests/tools/shotlib.sh"

# One line a case: picture prefix (under the screen's folder), test program, test case(s).
# Each case writes both languages unless its own comment says otherwise.
cases=(
    # Every family of device routing to each other: main pages, device windows, the DSP window's pages,
    # the diagram's context menus, Qt's own dialogs and a text field's context menu.
    "tour tst_tour_e2e mainPages deviceWindows dspWindowPages languageSwitchWithWindowsOpen diagramMenusFollowTheLanguage qtDialogsAndMenus"
    # Enter, Escape, Tab and Alt+F4 in the main, a device and the DSP window, and what they open.
    "wm:keys tst_tour_e2e keysInEachWindow"
    # Main window pages with their own devices: routing grid, overviews with the priority panel.
    "grid tst_routing_e2e screenshotGrid"
    "page tst_overview_e2e screenshotPages"
    # Device window pages in detail.
    "devwin tst_devicewindow_e2e screenshotSettingsPage"
    "volume tst_volume_e2e screenshotPages"
    # A change the device did not answer, and a read it refused offered again.
    "silent tst_silentchanges_e2e screenshotNotices"
    "stream tst_stream_e2e screenshotStreamPage"
    "mnt tst_maintenance_e2e screenshotPage"
    "lock tst_devicelock_e2e screenshotLockDialogs"
    # DSP window, diagram, mixer, programs, default configuration.
    "dsp tst_dsp_e2e screenshotDspWindow"
    "dsp-diagram tst_dspdiagram_e2e screenshotDiagram"
    "dsp-mixer tst_dspmixer_e2e screenshotMixer"
    "dspprograms tst_dspprograms_e2e screenshotProgramPage"
    "defaultconfig tst_defaultconfig_e2e screenshotEditor"
    # Offline mode with a small project, archives and export.
    "offline tst_offlinemode_e2e screenshotOfflineMode screenshotOfflineDialogs screenshotShippedDevices"
    "archiveload tst_archiveload_e2e screenshotDialog"
    "export tst_export_e2e screenshotDialog"
    # Factory test dialog.
    "factory tst_factory_e2e screenshotFactoryDialog"
)
# One editor of each kind that exists; add a line as editors land (a missing program is skipped).
editors=(
    "dsp tst_dsplive_e2e screenshotEditor"
    "dsp-editor tst_dspeditors_e2e screenshotEditors"
    "dsp-editor tst_dspaec_e2e screenshotEditors"
    "dsp-editor tst_dspdynamics_e2e screenshotEditors"
    "dspeq tst_dspeq_e2e screenshotEditor"
    "fir tst_dspfir_e2e screenshotFirEditor"
    "dspautomix tst_dspautomix_e2e screenshotAutomixAndMic"
    "dsp tst_dspcustom_e2e screenshotAddMenu"
    "dsp-matrix tst_dspmatrix_e2e screenshotMatrix"
)

failed=()
run_case() { # LABEL [wm:]PREFIX TEST CASE...
    local label=$1 prefix=$2 test=$3 wm=$allwm
    shift 3
    if [[ $prefix == wm:* ]]; then
        prefix=${prefix#wm:} wm=openbox
    fi
    if [ -n "$only" ] && [[ "$prefix $test $*" != *"$only"* ]]; then
        return
    fi
    if [ ! -x "$build/testbin/$test" ]; then
        echo "tour: $test is not built, skipped"
        return
    fi
    echo "tour: $label $test $*"
    if ! timeout --kill-after=10 600 bash -c '
        top=$1 build=$2 screen=$3 dpi=$4 wm=$5; shift 5
        . "$top/tests/tools/shotlib.sh"
        shot "$@"' _ "$top" "$build" "$screen" "$dpi" "$wm" "$outdir/$screen/$prefix" "$test" "$@" \
        >"$outdir/$screen/log/$prefix-$test.log" 2>&1; then
        failed+=("$screen $test $*")
        echo "tour: FAILED, see $outdir/$screen/log/$prefix-$test.log"
    fi
}

for screen in $screens; do
    mkdir -p "$outdir/$screen/log"
    for line in "${cases[@]}" "${editors[@]}"; do
        # shellcheck disable=SC2086
        run_case "$screen" $line
    done
    # NodeFlasher before and during a run, in each language (its argument: 1 Chinese, 0 English).
    for lang in 1 0; do
        tag=$([ $lang = 1 ] && echo chs || echo en)
        # This case takes a file name (it adds "-idle" for the picture before the run).
        TL_SCREENSHOT_LANG=$lang run_case "$screen" "nodeflasher-$tag.png" tst_upgrader_e2e screenshotDuringRun
    done
done

# What echoScout prints for simulated devices (not a picture).
if [ -z "$only" ] || [[ echoScout == *"$only"* ]]; then
    cat >"$outdir/echoscout-devices.json" <<'JSON'
{"devices":[{"devId":"D1","ip":"192.0.2.10","hostname":"dev1","boardModel":"TLB-1","firmware":"2.4.10"},
            {"devId":"D2","ip":"192.0.2.11","hostname":"dev2","boardModel":"TLB-2","firmware":"2.4.10"}]}
JSON
    timeout --kill-after=10 60 "$top/tests/bed/netbed.sh" --devices 2 bash -c '
        ip netns exec "$TL_NS_DEV" "$1" --config "$2" >/dev/null 2>&1 &
        sleep 1
        (sleep 1; echo) | timeout -s INT 4 "$3" bindIp=192.0.2.1 bcastIp=192.0.2.255' _ \
        "$build/testbin/devsim" "$outdir/echoscout-devices.json" "$build/bin/echoScout" \
        >"$outdir/echoscout.txt" 2>&1
    echo "tour: echoScout output in $outdir/echoscout.txt"
fi

echo "tour: pictures under $outdir"
if [ ${#failed[@]} -gt 0 ]; then
    printf 'tour: failed: %s\n' "${failed[@]}"
    exit 1
fi
