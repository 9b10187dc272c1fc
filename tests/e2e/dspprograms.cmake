# The DSP program page against the stored programs of simulated devices.
tl_add_test(tst_dspprograms_e2e BED GUI SOURCES tst_dspprograms_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dspprograms_e2e)
    target_include_directories(tst_dspprograms_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_dspprograms_e2e tl_testbin_translations)
    endif()
endif()
