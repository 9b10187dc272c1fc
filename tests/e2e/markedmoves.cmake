# Devices the user restarts come back anywhere; ids two hosts announce from the start go to neither.
tl_add_test(tst_markedmoves_e2e BED GUI SOURCES tst_markedmoves_e2e.cpp LIBS tl_testbed tl_widgets)
