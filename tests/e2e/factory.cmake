# The factory test dialog against a simulated bench (source, devices under test).
tl_add_test(tst_factory_e2e BED GUI SOURCES tst_factory_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_factory_e2e)
    target_include_directories(tst_factory_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_factory_e2e tl_testbin_translations)
    endif()
    # Its stand-in of the provisioning tool stands at the path the other tool tests write theirs.
    set_tests_properties(tst_factory_e2e PROPERTIES RESOURCE_LOCK tl_qorvex_fixture)
endif()
