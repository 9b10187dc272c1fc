# Windows talk to their device's current addresses: its companion board, and where it moved.
tl_add_test(tst_deviceaddress_e2e BED GUI SOURCES tst_deviceaddress_e2e.cpp LIBS tl_testbed tl_widgets)
