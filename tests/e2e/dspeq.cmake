# The EQ and crossover editor against a simulated device.
tl_add_test(tst_dspeq_e2e BED GUI SOURCES tst_dspeq_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspeq_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspeq_e2e tl_testbin_translations)
endif()
