# Windows stay on their own device while devices swap addresses, are renumbered, or another host
# announces their id.
tl_add_test(tst_deviceswap_e2e BED GUI SOURCES tst_deviceswap_e2e.cpp LIBS tl_testbed tl_widgets)
