# The soak: two copies of the headless binary play each other through a
# fault relay on the three lines. ctest runs a short seeded round; bench/soak.sh
# runs it for as long as asked.
file(GLOB SOAK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../soak/*.cpp)
add_executable(palace-soak ${SOAK_SOURCES})
target_include_directories(palace-soak PRIVATE ${PROJECT_SOURCE_DIR}/tools/game_tools)
target_link_libraries(palace-soak PRIVATE headless_host)
add_dependencies(palace-soak palace-rivers-headless)
add_test(NAME soak_short_round
  COMMAND palace-soak --program $<TARGET_FILE:palace-rivers-headless> --seed 1 --games 2
          --stall 1-3 --stall-chance 0.15 --work ${CMAKE_BINARY_DIR}/soak-test)
set_tests_properties(soak_short_round PROPERTIES TIMEOUT 120)
