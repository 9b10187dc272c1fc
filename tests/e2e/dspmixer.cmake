# The DSP mixer pages (input, output, group) against the DSP service of simulated devices.
tl_add_test(tst_dspmixer_e2e BED GUI SOURCES tst_dspmixer_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspmixer_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspmixer_e2e tl_testbin_translations)
endif()
