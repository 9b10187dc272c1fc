# The offline project's windows, included from the widgets library's block.
target_sources(tl_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/adddevform.cpp ${CMAKE_CURRENT_LIST_DIR}/adddevform.h
    ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/formcustomcontextmenu.cpp ${CMAKE_CURRENT_LIST_DIR}/formcustomcontextmenu.h
    ${CMAKE_CURRENT_LIST_DIR}/loadofflinedevform.cpp ${CMAKE_CURRENT_LIST_DIR}/loadofflinedevform.h
    ${CMAKE_CURRENT_LIST_DIR}/offlinetips.cpp ${CMAKE_CURRENT_LIST_DIR}/offlinetips.h
    ${CMAKE_CURRENT_LIST_DIR}/selectparametersform.cpp ${CMAKE_CURRENT_LIST_DIR}/selectparametersform.h)
