# A device's stored programs through an export and two loads of the same file.
tl_add_test(tst_programarchive_e2e BED GUI SOURCES tst_programarchive_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_programarchive_e2e)
    target_include_directories(tst_programarchive_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_programarchive_e2e tl_testbin_translations)
    endif()
endif()
