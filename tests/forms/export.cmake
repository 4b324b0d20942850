# Readers the export tests check the files with: FreeXL for .xls, libzip + pugixml for .xlsx.
pkg_check_modules(EXPORT_TEST_FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(EXPORT_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(EXPORT_TEST_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
ruvo_add_test(test_export
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export.cpp
  LIBS PkgConfig::EXPORT_TEST_FREEXL PkgConfig::EXPORT_TEST_LIBZIP PkgConfig::EXPORT_TEST_PUGIXML)
