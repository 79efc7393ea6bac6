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
