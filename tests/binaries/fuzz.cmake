# The game-file reader under libFuzzer with the address and undefined-behaviour
# sanitizers, for a bounded time from the fixture game files.
add_test(NAME game_file_fuzz
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../fuzz/run.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fuzz 20)
set_tests_properties(game_file_fuzz PROPERTIES TIMEOUT 180)

# The receive dispatch under libFuzzer: any bytes from the other machine.
add_test(NAME receive_dispatch_fuzz
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../fuzz/run_receive_dispatch.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/fuzz_dispatch 20)
set_tests_properties(receive_dispatch_fuzz PROPERTIES TIMEOUT 600)

# The modem's state machine, from hand-written call timelines, in a folder of
# its own so that it runs beside the reader's target.
add_test(NAME hayes_fuzz
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../fuzz/run.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fuzz_hayes 10 hayes)
set_tests_properties(hayes_fuzz PROPERTIES TIMEOUT 180)
