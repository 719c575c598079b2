# The widget half of the view: the window, its commands and the Save command.
target_sources(zentavo_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZentavoView.h
  ${CMAKE_CURRENT_LIST_DIR}/ZentavoView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewportHistory.h
  ${CMAKE_CURRENT_LIST_DIR}/ViewportHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerText.h
  ${CMAKE_CURRENT_LIST_DIR}/PointerText.cpp)
