# The tour's walk through every page (tests/tools/tour.sh takes its pictures); as a test, its check
# that switching the language with windows open changes every shown text.
tl_add_test(tst_tour_e2e BED GUI SOURCES tst_tour_e2e.cpp LIBS tl_testbed tl_widgets)
if(TARGET tst_tour_e2e AND TARGET tl_testbin_translations)
    add_dependencies(tst_tour_e2e tl_testbin_translations)
endif()
