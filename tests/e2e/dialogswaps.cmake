# Maintenance and settings pages whose device swaps addresses with another under them.
tl_add_test(tst_dialogswaps_e2e BED GUI SOURCES tst_dialogswaps_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_dialogswaps_e2e)
    target_include_directories(tst_dialogswaps_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    # The provisioning tool's fixture goes where the dialog looks, as the lock dialogs' test puts it.
    set_tests_properties(tst_dialogswaps_e2e PROPERTIES RESOURCE_LOCK tl_qorvex_fixture)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_dialogswaps_e2e tl_testbin_translations)
    endif()
endif()
