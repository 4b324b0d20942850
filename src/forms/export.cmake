# Grid export: .xls (our own BIFF8 writer), .xlsx (libxlsxwriter), .rtf, .htm, .txt, .csv
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
target_sources(ruvo_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export.h ${CMAKE_CURRENT_LIST_DIR}/export.cpp
)
target_link_libraries(ruvo_base PUBLIC PkgConfig::XLSXWRITER)
