# Stream changes on devices that answer their table reads seconds late: the program's table, the
# stream page and the routing grid follow the device.
tl_add_test(tst_latetables_e2e BED GUI SOURCES tst_latetables_e2e.cpp LIBS tl_testbed tl_widgets)
# The stream page against late answers to its own requests and changes made by another controller.
tl_add_test(tst_streamlate_e2e BED GUI SOURCES tst_streamlate_e2e.cpp LIBS tl_testbed tl_widgets)
