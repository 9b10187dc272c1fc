# Sourced by the screenshot tools. Needs $top (the repository), $build (the build folder),
# $screen (WxH) and $dpi ("" or "@DPI").

# One screenshot case of an end-to-end test, in the test bed under Xvfb at the chosen size:
# shot PREFIX TEST CASE... (the test writes PREFIX-*.png; TL_SHOT_PAGE passes through).
shot() {
    "$top/tests/bed/netbed.sh" xvfb-run -a -s "-screen 0 ${screen}x24" \
        env QT_QPA_PLATFORM=xcb TL_SCREENSHOT="$1" TL_SCREEN="$screen$dpi" "$build/testbin/$2" "${@:3}"
}
