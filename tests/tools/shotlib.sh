# Sourced by the screenshot tools. Needs $top (the repository), $build (the build folder),
# $screen (WxH) and $dpi ("" or "@DPI"); with $wm set to "openbox" the case runs under openbox.

# One screenshot case of an end-to-end test, in the test bed under Xvfb at the chosen size:
# shot PREFIX TEST CASE... (the test writes PREFIX-*.png; TL_SHOT_PAGE passes through).
shot() {
    if [ "${wm:-}" = openbox ]; then
        "$top/tests/bed/netbed.sh" xvfb-run -a -s "-screen 0 ${screen}x24" \
            bash -c '. "$1/tests/tools/shotlib.sh"; shift; under_openbox "$@"' _ "$top" \
            env QT_QPA_PLATFORM=xcb TL_WINDOW_MANAGER=openbox TL_SCREENSHOT="$1" TL_SCREEN="$screen$dpi" \
            "$build/testbin/$2" "${@:3}"
        return
    fi
    "$top/tests/bed/netbed.sh" xvfb-run -a -s "-screen 0 ${screen}x24" \
        env QT_QPA_PLATFORM=xcb TL_SCREENSHOT="$1" TL_SCREEN="$screen$dpi" "$build/testbin/$2" "${@:3}"
}

# Runs COMMAND... with openbox managing the display ($DISPLAY); openbox ends with it.
under_openbox() {
    /usr/bin/openbox >/dev/null 2>&1 &
    local obpid=$! tries=0 rc
    # Until openbox has taken the screen (it names itself on the root window), at most ~10 s.
    while ! /usr/bin/xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    "$@"
    rc=$?
    kill "$obpid" 2>/dev/null
    wait "$obpid" 2>/dev/null
    return $rc
}
