# Replies nobody asked for, sent from simulated devices' addresses: boxes and device actions.
tl_add_test(tst_strayreplies_e2e BED GUI SOURCES tst_strayreplies_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_strayreplies_e2e)
    target_include_directories(tst_strayreplies_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
