# The offline project's windows, included from the widgets library's block.
target_sources(tl_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/adddevform.cpp ${CMAKE_CURRENT_LIST_DIR}/adddevform.h
    ${CMAKE_CURRENT_LIST_DIR}/contentwidgetform.cpp ${CMAKE_CURRENT_LIST_DIR}/contentwidgetform.h
    ${CMAKE_CURRENT_LIST_DIR}/formadddev.cpp ${CMAKE_CURRENT_LIST_DIR}/formadddev.h
    ${CMAKE_CURRENT_LIST_DIR}/formcustomlistwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/formcustomlistwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/formcustomlistwidgettitle.cpp ${CMAKE_CURRENT_LIST_DIR}/formcustomlistwidgettitle.h
    ${CMAKE_CURRENT_LIST_DIR}/mylineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/mylineedit.h
    ${CMAKE_CURRENT_LIST_DIR}/offlinegui.qrc
    ${CMAKE_CURRENT_LIST_DIR}/offlineguiresources.cpp ${CMAKE_CURRENT_LIST_DIR}/offlineguiresources.h
    ${CMAKE_CURRENT_LIST_DIR}/titlewidgetform.cpp ${CMAKE_CURRENT_LIST_DIR}/titlewidgetform.h
    ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/customdevlistwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/formcustomcontextmenu.cpp ${CMAKE_CURRENT_LIST_DIR}/formcustomcontextmenu.h
    ${CMAKE_CURRENT_LIST_DIR}/loadofflinedevform.cpp ${CMAKE_CURRENT_LIST_DIR}/loadofflinedevform.h
    ${CMAKE_CURRENT_LIST_DIR}/load/onlinedevform.cpp ${CMAKE_CURRENT_LIST_DIR}/load/onlinedevform.h
    ${CMAKE_CURRENT_LIST_DIR}/offlinetips.cpp ${CMAKE_CURRENT_LIST_DIR}/offlinetips.h
    ${CMAKE_CURRENT_LIST_DIR}/selectparametersform.cpp ${CMAKE_CURRENT_LIST_DIR}/selectparametersform.h)
