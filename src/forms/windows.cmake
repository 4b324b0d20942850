# The editing dialog, the browse-screen shell and the appearance, column and about
# dialogs.
target_sources(ruvo_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tool_icons.h ${CMAKE_CURRENT_LIST_DIR}/tool_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_holder.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_settings.h ${CMAKE_CURRENT_LIST_DIR}/screen_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_dbdialog.h ${CMAKE_CURRENT_LIST_DIR}/base_dbdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_dbsingle.h ${CMAKE_CURRENT_LIST_DIR}/base_dbsingle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_uiset.h ${CMAKE_CURRENT_LIST_DIR}/sys_uiset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_coldisplay.h ${CMAKE_CURRENT_LIST_DIR}/sys_coldisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_about.h ${CMAKE_CURRENT_LIST_DIR}/sys_about.cpp
)
# The browse shell opens the user and password screens of the access library, which
# in turn derive from the base windows: the two static libraries link each other.
target_link_libraries(ruvo_base PUBLIC ruvo_access)
