# The export and archive load jobs while two devices swap addresses mid-job.
tl_add_test(tst_jobswap_e2e BED GUI SOURCES tst_jobswap_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_jobswap_e2e)
    target_include_directories(tst_jobswap_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
