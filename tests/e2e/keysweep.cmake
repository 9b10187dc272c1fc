# Every window's buttons clicked, then Return, keypad Enter and Space in its fields, judged from
# what the simulated device received.
tl_add_test(tst_keysweep_e2e BED GUI SOURCES tst_keysweep_e2e.cpp LIBS tl_testbed tl_widgets)
