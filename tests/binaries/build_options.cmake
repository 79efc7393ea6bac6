# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# BUILD_TESTING off configures the game alone: GoogleTest and Google
# Benchmark are made unfindable and not missed, the binaries are there to
# build and no test is defined.
set(_without_testing ${CMAKE_BINARY_DIR}/without-testing)
add_test(NAME build_without_testing
  COMMAND sh -c [=[
    rm -rf "$1" &&
    cmake -S "$2" -B "$1" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
    grep -q -e gtest -e benchmark "$1/build.ninja" && { echo "tests or benchmarks are built"; exit 1; }
    grep -q "palace-rivers-headless" "$1/build.ninja" || { echo "no game binary"; exit 1; }
    grep -rq --include=CTestTestfile.cmake add_test "$1" && { echo "tests are defined"; exit 1; }
    rm -rf "$1" "$1.log"]=] sh ${_without_testing} ${CMAKE_SOURCE_DIR})
set_tests_properties(build_without_testing PROPERTIES TIMEOUT 120)

# The sanitized build configured with no word on batches (as bench/fuzz.sh
# configures a fresh one) still compiles every file on its own: the fuzz
# coverage's ignore list names the virtual PC's files, which a batch hides.
set(_sanitized ${CMAKE_BINARY_DIR}/sanitized-configure)
add_test(NAME sanitized_build_compiles_each_file_alone
  COMMAND sh -c [=[
    rm -rf "$1" &&
    cmake -S "$2" -B "$1" -G Ninja -DBUILD_TESTING=OFF -DPALACE_SANITIZE=ON >"$1.log" 2>&1 ||
      { cat "$1.log"; exit 1; }
    grep -q "Unity/unity_" "$1/build.ninja" && { echo "the sanitized build compiles in batches"; exit 1; }
    grep -q "/pc/video.cpp.o:" "$1/build.ninja" || { echo "video.cpp is not compiled on its own"; exit 1; }
    rm -rf "$1" "$1.log"]=] sh ${_sanitized} ${CMAKE_SOURCE_DIR})
set_tests_properties(sanitized_build_compiles_each_file_alone PROPERTIES TIMEOUT 120)
