# The offline project's windows, included from the widgets library's block.
target_sources(tl_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.h)
