# The desktop binary in a window under Xvfb (tests/binaries/window_test.sh).
add_test(NAME window_opens_shows_and_closes
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:palace-rivers>)
set_tests_properties(window_opens_shows_and_closes PROPERTIES
  TIMEOUT 60
  SKIP_RETURN_CODE 77)
