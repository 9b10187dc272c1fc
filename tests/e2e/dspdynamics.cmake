# The compressor, expander and limiter editors against a simulated device.
tl_add_test(tst_dspdynamics_e2e BED GUI SOURCES tst_dspdynamics_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspdynamics_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_dspdynamics_e2e tl_testbin_translations)
endif()
