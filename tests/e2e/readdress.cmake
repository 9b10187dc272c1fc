# Devices whose IP settings the user changes are followed where they go, never in dispute with themselves.
tl_add_test(tst_readdress_e2e BED GUI SOURCES tst_readdress_e2e.cpp LIBS tl_testbed tl_widgets)
