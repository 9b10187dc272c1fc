# Enter, Tab and the other keys in every window and panel, against simulated devices.
tl_add_test(tst_keyboard_e2e BED GUI SOURCES tst_keyboard_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_keyboard_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_keyboard_e2e tl_testbin_translations)
endif()
if(TARGET tst_keyboard_e2e)
    # Its own stand-in of the provisioning tool, at the path the other tool tests use.
    set_tests_properties(tst_keyboard_e2e PROPERTIES RESOURCE_LOCK tl_qorvex_fixture)
endif()
