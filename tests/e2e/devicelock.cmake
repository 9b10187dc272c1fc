# The device lock, password and device type dialogs against simulated devices.
tl_add_test(tst_devicelock_e2e BED GUI SOURCES tst_devicelock_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_devicelock_e2e)
    target_include_directories(tst_devicelock_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    # The shipped stand-in of the provisioning tool, which the test puts where the dialog looks.
    target_compile_definitions(tst_devicelock_e2e PRIVATE TL_QORVEX_PATH="$<TARGET_FILE:qorvex>")
    add_dependencies(tst_devicelock_e2e qorvex tl_testbin_translations)
    set_tests_properties(tst_devicelock_e2e PROPERTIES RESOURCE_LOCK tl_qorvex_fixture)
endif()
