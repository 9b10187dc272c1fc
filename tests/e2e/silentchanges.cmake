# Changes made on each kind of page as their device falls silent: told as not answered, undone.
tl_add_test(tst_silentchanges_e2e BED GUI SOURCES tst_silentchanges_e2e.cpp LIBS tl_testbed tl_widgets)
