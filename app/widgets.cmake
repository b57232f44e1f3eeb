# Screen framework and page-control theme (widgets library); the change listener's
# interface is QtCore only.
target_sources(ormizan_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EcouteurChangements.cpp)
target_sources(ormizan_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/U_Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/U_ListeBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Theme.cpp)
