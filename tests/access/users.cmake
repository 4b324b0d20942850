ruvo_add_test(test_users SOURCES test_users.cpp LIBS ruvo_access)
