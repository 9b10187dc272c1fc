# The record, the windows and the checks follow what a device changed by another controller announces.
tl_add_test(tst_announcedrecord_e2e BED GUI SOURCES tst_announcedrecord_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_announcedrecord_e2e)
    target_include_directories(tst_announcedrecord_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_announcedrecord_e2e tl_testbin_translations)
    endif()
endif()
