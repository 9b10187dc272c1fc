# Stepped gain fields of the volume, mixer, diagram and matrix pages against simulated devices.
tl_add_test(tst_steppedgains_e2e BED GUI SOURCES tst_steppedgains_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_steppedgains_e2e)
    target_include_directories(tst_steppedgains_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
