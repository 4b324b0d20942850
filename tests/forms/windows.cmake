ruvo_add_test(test_windows SOURCES test_windows.cpp LIBS ruvo_access)
ruvo_add_test(test_appearance SOURCES test_appearance.cpp LIBS ruvo_access)
