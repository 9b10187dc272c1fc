tl_add_test(tst_routing_e2e BED GUI SOURCES tst_routing_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_routing_e2e AND TARGET tl_testbin_translations)
    # The screenshots show both languages: the translations beside the test.
    add_dependencies(tst_routing_e2e tl_testbin_translations)
endif()
