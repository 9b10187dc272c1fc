# Route changes from the grid, against devsim devices that learn their routes.
tl_add_test(tst_routechanges_e2e BED GUI SOURCES tst_routechanges_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_routechanges_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_routechanges_e2e tl_testbin_translations)
endif()
