# The DSP diagram page against the DSP service of simulated devices.
tl_add_test(tst_dspdiagram_e2e BED GUI SOURCES tst_dspdiagram_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspdiagram_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspdiagram_e2e tl_testbin_translations)
endif()
# The last channel in reach at the program's scaling on real screen sizes (Xvfb).
find_program(TL_XVFB_RUN xvfb-run)
if(TARGET tst_dspdiagram_e2e AND TL_XVFB_RUN)
    foreach(screen 1366x768 1920x1080)
        add_test(NAME tst_dspdiagram_e2e_${screen}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/bed/netbed.sh ${TL_XVFB_RUN} -a -s "-screen 0 ${screen}x24"
                         env QT_QPA_PLATFORM=xcb TL_SCREEN=${screen} $<TARGET_FILE:tst_dspdiagram_e2e>
                         lastChannelReachable)
        tl_test_properties(tst_dspdiagram_e2e_${screen} bed 300 NO_LEAKS)
    endforeach()
endif()
