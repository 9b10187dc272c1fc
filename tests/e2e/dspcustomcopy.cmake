# The custom editor's working copy beside changes the other pages confirm, against simulated devices.
tl_add_test(tst_dspcustomcopy_e2e BED GUI SOURCES tst_dspcustomcopy_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspcustomcopy_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspcustomcopy_e2e tl_testbin_translations)
endif()
