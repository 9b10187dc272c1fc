# The channel echo-cancellation, ducker and echo-cancellation node editors against a simulated device.
tl_add_test(tst_dspaec_e2e BED GUI SOURCES tst_dspaec_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspaec_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspaec_e2e tl_testbin_translations)
endif()
