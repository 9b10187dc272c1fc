# Switched-off devices (announced once from addresses nobody answers ARP for) beside a live one.
tl_add_test(tst_silentdevices_e2e BED GUI SOURCES tst_silentdevices_e2e.cpp LIBS tl_testbed tl_widgets)
