target_sources(ruvo_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/db_grid.h ${CMAKE_CURRENT_LIST_DIR}/db_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_grid_model.h ${CMAKE_CURRENT_LIST_DIR}/db_grid_model.cpp
)
