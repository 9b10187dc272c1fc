# What no announcement carries, read when the device window and its pages open.
tl_add_test(tst_devicereads_e2e BED GUI SOURCES tst_devicereads_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_devicereads_e2e)
    target_include_directories(tst_devicereads_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_devicereads_e2e tl_testbin_translations)
    endif()
endif()
