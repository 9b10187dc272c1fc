# The tour's walk through every page (tests/tools/tour.sh); a tool for looking, so not a CTest test.
if(TL_BUILD_GUI AND NOT TL_SANITIZE)
    add_executable(tst_tour_e2e tst_tour_e2e.cpp)
    target_link_libraries(tst_tour_e2e PRIVATE Qt5::Test tl_options tl_testbed tl_widgets)
    set_target_properties(tst_tour_e2e PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
    if(TARGET tl_testbin_translations)
        add_dependencies(tst_tour_e2e tl_testbin_translations)
    endif()
endif()
