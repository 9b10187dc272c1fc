# The DSP matrix page against the DSP service of simulated devices with a 30 x 30 matrix.
tl_add_test(tst_dspmatrix_e2e BED GUI SOURCES tst_dspmatrix_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspmatrix_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspmatrix_e2e tl_testbin_translations)
endif()
