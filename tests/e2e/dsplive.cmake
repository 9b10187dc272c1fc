# Live control from the DSP diagram (mute, names, links, refusals) against simulated devices.
tl_add_test(tst_dsplive_e2e BED GUI SOURCES tst_dsplive_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dsplive_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dsplive_e2e tl_testbin_translations)
endif()
