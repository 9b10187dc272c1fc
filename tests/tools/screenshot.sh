#!/bin/bash
# Screenshot of the controller as a user sees it: inside the network test bed, three simulated
# devices announcing themselves, the controller under Xvfb (1920 x 1080), one picture of the screen.
#
# usage: tests/tools/screenshot.sh [--lang chs|en] [--two-adapters] [--screen WxH] [--wait SECONDS] [--build DIR] OUT.png
#        tests/tools/screenshot.sh --devwin [--devpage settings|volume|delay|clock|stream|maintenance|all] [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --page clock|net|level|all [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --offline [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --dsp [--dsppage mixer|matrix|custom] [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --grid [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --factory [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --archiveload [--screen WxH] [--build DIR] OUT
#        tests/tools/screenshot.sh --export [--screen WxH] [--build DIR] OUT
#   --lang          switches "CanSwitchLanguage" on in a copy of the program folder and starts in that
#                   language; without it the shipped "appConfig.txt" applies (language switch off: English)
#   --devwin        a device window's settings page instead, for a simulated device, with the language
#                   switch on: writes OUT-chs.png and OUT-en.png
#   --devpage       with --devwin, the device window page to show (default settings); volume, delay and
#                   clock show a simulated device whose meters move: OUT-volume-{chs,en}.png (and
#                   OUT-volume-out-*.png, the output tab), OUT-delay-*.png, OUT-clock-*.png; all writes every one of them; stream
#                   the stream page: OUT-{chs,en}-routes.png, OUT-{chs,en}-route.png (route dialog), OUT-{chs,en}-mcast.png,
#                   OUT-{chs,en}-notsent.png (a change refused while the device is gone);
#                   maintenance the maintenance page in user modes 2 and 1:
#                   OUT-maintenance-{chs,en}.png, OUT-maintenance-{chs,en}-console.png
#   --page          a page of the main window instead (clock, network or level overview, or all three)
#                   with simulated devices, in both languages: writes OUT-<page>-chs.png and OUT-<page>-en.png
#                   (with the clock page also OUT-priority-chs.png and OUT-priority-en.png, its priority panel)
#   --dsp           a simulated device's DSP window (OUT-chs.png, OUT-en.png) and its diagram page
#                   for a small and a large configuration (OUT-diagram-small-chs.png and so on), and a
#                   block editor's floating frame over the diagram (OUT-editor.png)
#                   (TL_DSP_EDITORS=1 adds OUT-editor-{noisegate,delay,fbe,signalgen}.png,
#                   OUT-editor-{chaec,ducker,aecnode,agcnode}.png and
#                   OUT-editor-{compress,expand,limit}.png, the EQ editor OUT-eq-eq{,-phase}.png, the
#                   FIR editor OUT-fir-{chs,en}{,-custom}.png, the automixer editor and microphone dialog
#                   OUT-automix-{automix,automix-select,mic}-{chs,en}.png)
#   --dsppage mixer with --dsp, only the channel page's input, output and group pages:
#                   OUT-mixer-{in,out,group}-{chs,en}.png
#   --dsppage matrix with --dsp, only the matrix page of a 30 x 30 matrix, then scrolled to its far
#                   corner with a crosspoint hovered and a gain in edit:
#                   OUT-matrix-{chs,en}.png, OUT-matrix-scrolled-{chs,en}.png
#   --dsppage custom with --dsp, only the diagram's custom editor with its add menu and EQ
#                   submenu open: OUT-custom.png, and the question when its window is closed with
#                   edits not saved: OUT-question-{chs,en}.png
#   --offline       offline mode with an empty project and the prompt shown when leaving it, with
#                   the language switch on: writes OUT-chs.png, OUT-en.png, OUT-chs-leave.png and
#                   OUT-en-leave.png; then the add-device dialog over a few added devices and the device
#                   list with its pop-up: OUT-chs-add.png, OUT-en-add.png, OUT-chs-list.png, OUT-en-list.png
#                   (the add dialog in the restored window: OUT-{chs,en}-add-restored.png);
#                   the question about the last save and the delete's question: OUT-{chs,en}-{load,delete}.png;
#                   then each shipped catalogue model's device window and DSP program page:
#                   OUT-<devId>-{chs,en}.png, OUT-<devId>-programs-{chs,en}.png
#   --grid          the routing grid with four simulated devices that route to each other, in both
#                   languages: OUT-{chs,en}-{collapsed,expanded,search}.png
#   --factory       the factory test dialog after a passing test on a simulated bench, and its
#                   provisioning page, in both languages: OUT-{chs,en}.png, OUT-{chs,en}-provision.png
#   --archiveload   the archive load dialog over three archived devices, a run's overlay and its end
#                   with the detail log, in both languages: OUT-{chs,en}.png, OUT-{chs,en}-loading.png,
#                   OUT-{chs,en}-done.png
#   --export        the export dialog over simulated devices, in both languages: OUT-chs.png, OUT-en.png,
#                   and in the restored window: OUT-chs-restored.png, OUT-en-restored.png
#   --two-adapters  gives the controller's side a second address, so the adapter chooser opens
#   --screen WxH    another screen size (default: TL_SCREEN's size, else 1920x1080); the device
#                   window sizes and scales itself for it as the program does (TL_SCREEN)
# Needs root (the test bed), xvfb-run and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)

tl_screen=${TL_SCREEN:-}
lang="" wait=4 build="$top/build" second=0 screen=${tl_screen%@*} devwin=0 page="" offline=0 dsp=0 grid=0 factory=0 devpage=settings dsppage="" archiveload=0 exportdlg=0
[ -n "$screen" ] || screen=1920x1080
dpi=""
[[ "$tl_screen" == *@* ]] && dpi="@${tl_screen#*@}"
while [ $# -gt 1 ]; do
    case "$1" in
    --devwin) devwin=1; shift ;;
    --devpage) devpage=$2; shift 2 ;;
    --page) page=$2; shift 2 ;;
    --offline) offline=1; shift ;;
    --dsp) dsp=1; shift ;;
    --dsppage) dsppage=$2; shift 2 ;;
    --grid) grid=1; shift ;;
    --factory) factory=1; shift ;;
    --archiveload) archiveload=1; shift ;;
    --export) exportdlg=1; shift ;;
    --lang) lang=$2; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    --two-adapters) second=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] || { echo "usage: $0 [--lang chs|en] [--two-adapters] [--screen WxH] [--wait SECONDS] [--build DIR] OUT.png | --devwin [--devpage PAGE] OUT | --page PAGE OUT | --offline OUT | --dsp OUT | --grid OUT | --archiveload OUT | --export OUT" >&2; exit 2; }
out=$(realpath -m "$1")
mkdir -p "$(dirname "$out")"

. "$top/tests/tools/shotlib.sh"

if [ "$dsp" = 1 ] && [ "$dsppage" = mixer ]; then
    out=${out%.png}
    shot "$out-mixer" tst_dspmixer_e2e screenshotMixer
    echo "screenshots: $out-mixer-{in,out,group}-{chs,en}.png"
    exit 0
fi

if [ "$dsp" = 1 ] && [ "$dsppage" = matrix ]; then
    out=${out%.png}
    shot "$out-matrix" tst_dspmatrix_e2e screenshotMatrix
    echo "screenshots: $out-matrix-{chs,en}.png $out-matrix-scrolled-{chs,en}.png"
    exit 0
fi

if [ "$dsp" = 1 ] && [ "$dsppage" = custom ]; then
    out=${out%.png}
    shot "$out" tst_dspcustom_e2e screenshotAddMenu
    shot "$out" tst_dspcustomcopy_e2e screenshotQuestion
    echo "screenshots: $out-custom.png $out-question-{chs,en}.png"
    exit 0
fi

if [ "$exportdlg" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_export_e2e screenshotDialog
    echo "screenshots: $out-chs.png $out-en.png"
    exit 0
fi

if [ "$dsp" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_dsp_e2e screenshotDspWindow
    shot "$out-diagram" tst_dspdiagram_e2e screenshotDiagram
    shot "$out" tst_dsplive_e2e screenshotEditor
    if [ -n "${TL_DSP_EDITORS:-}" ]; then
        shot "$out-editor" tst_dspeditors_e2e screenshotEditors
        shot "$out-editor" tst_dspaec_e2e screenshotEditors
        shot "$out-editor" tst_dspdynamics_e2e screenshotEditors
        shot "$out-eq" tst_dspeq_e2e screenshotEditor
        shot "$out-fir" tst_dspfir_e2e screenshotFirEditor
        shot "$out-automix" tst_dspautomix_e2e screenshotAutomixAndMic
    fi
    echo "screenshots: $out-chs.png $out-en.png $out-diagram-{small,large}-{chs,en}.png $out-editor.png"
    exit 0
fi

if [ "$devwin" = 1 ] && [ "$devpage" = stream ]; then
    out=${out%.png}
    shot "$out" tst_stream_e2e screenshotStreamPage
    echo "screenshots: $out-{chs,en}-{routes,route,mcast,notsent}.png"
    exit 0
fi

if [ "$devwin" = 1 ] && [ "$devpage" = maintenance ]; then
    out=${out%.png}
    shot "$out" tst_maintenance_e2e screenshotPage
    echo "screenshots: $out-maintenance-{chs,en}{,-gpio,-console,-memory}.png"
    exit 0
fi

if [ "$devwin" = 1 ] && [ "$devpage" != settings ]; then
    out=${out%.png}
    TL_SHOT_PAGE="$devpage" shot "$out" tst_volume_e2e screenshotPages
    echo "screenshots: $out-<page>.png"
    exit 0
fi

if [ "$devwin" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_devicewindow_e2e screenshotSettingsPage
    echo "screenshots: $out-chs.png $out-en.png"
    exit 0
fi

if [ -n "$page" ]; then
    out=${out%.png}
    TL_SHOT_PAGE="$page" shot "$out" tst_overview_e2e screenshotPages
    echo "screenshots: $out-<page>-chs.png $out-<page>-en.png"
    exit 0
fi

if [ "$offline" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_offlinemode_e2e screenshotOfflineMode screenshotOfflineDialogs screenshotShippedDevices
    echo "screenshots: $out-chs.png $out-en.png $out-chs-leave.png $out-en-leave.png"
    echo "             $out-chs-add.png $out-en-add.png $out-chs-list.png $out-en-list.png"
    echo "             $out-{chs,en}-{load,delete}.png"
    echo "             $out-<devId>-{chs,en}.png $out-<devId>-programs-{chs,en}.png"
    exit 0
fi

if [ "$grid" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_routing_e2e screenshotGrid
    echo "screenshots: $out-{chs,en}-{collapsed,expanded,search}.png"
    exit 0
fi

if [ "$factory" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_factory_e2e screenshotFactoryDialog
    echo "screenshots: $out-{chs,en}.png $out-{chs,en}-provision.png"
    exit 0
fi

if [ "$archiveload" = 1 ]; then
    out=${out%.png}
    shot "$out" tst_archiveload_e2e screenshotDialog
    echo "screenshots: $out-{chs,en}.png $out-{chs,en}-loading.png $out-{chs,en}-done.png"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the program folder, so its settings can change without touching the build.
mkdir "$work/prog"
cp "$build/bin/TambrelLink3" "$work/prog/"
for f in appConfig.txt UserConfig.ini icon.ico title.png qt_cn.qm qt_en.qm; do
    [ -e "$build/bin/$f" ] && cp "$build/bin/$f" "$work/prog/"
done
if [ -n "$lang" ]; then
    printf 'CanSwitchLanguage=1\n' >>"$work/prog/appConfig.txt"
    printf '[General]\nLangue=%s\n' "$lang" >"$work/prog/UserConfig.ini"
fi

cat >"$work/devices.json" <<'JSON'
{"devices":[
 {"devId":"SB-0101","ip":"192.0.2.10","name":"Stage box","model":"kvr232","announce":true},
 {"devId":"AMP-0202","ip":"192.0.2.11","name":"Amplifier","model":"kvr0808","announce":true},
 {"devId":"MIX-0303","ip":"192.0.2.12","name":"Mixer","model":"kvr1616","announce":true}]}
JSON

export TL_SHOT_OUT="$out" TL_SHOT_WORK="$work" TL_SHOT_WAIT="$wait" TL_SHOT_DEVSIM="$build/testbin/devsim" \
    TL_SHOT_SECOND="$second" TL_SHOT_SCREEN="$screen"
"$top/tests/bed/netbed.sh" --devices 3 bash -c '
    [ "$TL_SHOT_SECOND" = 1 ] && ip addr add 192.0.2.2/24 dev tl0
    ip netns exec "$TL_NS_DEV" "$TL_SHOT_DEVSIM" --config "$TL_SHOT_WORK/devices.json" >/dev/null 2>&1 &
    xvfb-run -a -s "-screen 0 ${TL_SHOT_SCREEN}x24" bash -c "
        \"$TL_SHOT_WORK/prog/TambrelLink3\" >\"$TL_SHOT_WORK/controller.log\" 2>&1 &
        pid=\$!
        sleep $TL_SHOT_WAIT
        import -window root \"$TL_SHOT_OUT\"
        kill \$pid
        wait \$pid 2>/dev/null || true"
'
echo "screenshot: $out"
