# Changes waiting in the send backlog for a slow device stay its own when it swaps addresses.
tl_add_test(tst_backlogswap_e2e BED GUI SOURCES tst_backlogswap_e2e.cpp LIBS tl_testbed tl_widgets)
