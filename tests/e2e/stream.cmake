# The device window's stream page against a devsim device that creates and deletes its streams.
tl_add_test(tst_stream_e2e BED GUI SOURCES tst_stream_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_stream_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_stream_e2e tl_testbin_translations)
endif()
