# Offline mode through the main window; it copies the program folder, so it needs its files.
tl_add_test(tst_offlinemode_e2e BED GUI SOURCES tst_offlinemode_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_offlinemode_e2e)
    target_compile_definitions(tst_offlinemode_e2e PRIVATE TL_PROGRAM_DIR="${TL_BIN_DIR}")
    add_dependencies(tst_offlinemode_e2e tl_programdir tl_translations)
endif()
