# Changes their device took while its answers were lost or late: what it says after wins.
tl_add_test(tst_lateanswers_e2e BED GUI SOURCES tst_lateanswers_e2e.cpp LIBS tl_testbed tl_widgets)
