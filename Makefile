# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The commands of the README.
#   make run        install what building and running need, build, start the game
#   make test       install that and what the tests need, build, run every test;
#                   then the same under the address and undefined-behaviour sanitizers
#   make install    build the game and install it (PREFIX, DESTDIR)
#   make uninstall  remove what the last `make install` put in place
#   make bench-setup  install what the benchmarks in bench/ compare with and need

BUILD ?= build
PREFIX ?= /usr/local
MANIFEST ?= $(BUILD)/install_manifest.txt
# The same sources and tests under AddressSanitizer and UBSan (clang, which
# also builds the fuzz targets): make test runs both.
ASAN_BUILD ?= build-asan
# Building and running the game.
RUN_PACKAGES := g++ cmake ninja-build pkg-config libsdl2-dev libstb-dev libinih-dev \
                console-setup-linux zlib1g-dev
# The tests and benchmarks on top: GoogleTest and Benchmark, the fuzzer's
# clang, the window test's X server and tools, the install test's validators,
# the window benchmark's X Damage and XTest headers, the Debian package's
# build and check, and the licence check.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev \
                 xvfb xauth xdotool x11-utils imagemagick desktop-file-utils appstream \
                 man-db groff-base libxdamage-dev libxtst-dev \
                 build-essential dpkg-dev debhelper fakeroot lintian reuse
# The benchmarks on top of the tests' packages: XBoard (the window is measured
# against it, and against a bare SDL2 window built from bench/bare_window.c)
# and the profilers and timers their figures were found with.
BENCH_PACKAGES := xboard linux-perf strace libx11-dev iproute2 valgrind time
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build build-tests setup-run setup-test bench-setup install uninstall clean

# Installs the Debian packages of $(1) that are missing.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
endef

setup-run:
	$(call install_missing,$(RUN_PACKAGES))

setup-test:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

bench-setup:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES))

build: setup-run
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF
	cmake --build $(BUILD)

build-tests: setup-test
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=ON -DPALACE_INSTALL_HEADLESS=ON
	cmake --build $(BUILD)

# Games started here are kept in the data folder, as from the desktop entry.
run: build
	$(BUILD)/bin/palace-rivers

# Runs the tests of the build in $(1) (ctest options $(2)) with the
# processors shared out by the "cpus" resource (tests/CMakeLists.txt): nproc
# tests at a time, and beside them the few that spend their time waiting.
define run_tests
cd $(1) && printf '{"version":{"major":1,"minor":0},"local":[{"cpus":[{"id":"0","slots":%s}]}]}\n' \
  $$(nproc) >cpus.json && ctest --output-on-failure -j$$(( $$(nproc) + 3 )) --resource-spec-file cpus.json $(2)
endef
# The test that builds the Debian package from source (the first build's).
PACKAGE_TEST := debian_package_builds_lintian_clean

# The sanitized build compiles every file on its own (the first compiles them
# in batches; cmake/sanitize.cmake says why): under clang, with precompiled
# headers, batches would save it only a tenth. It runs the first build's font
# and icon generators rather than building its own, and leaves the benchmarks
# to the first build. It is built while the first build's tests run, at the
# lowest priority: it takes the processor time those tests leave (they wait on
# windows and on copies playing over a line) and no more. Its output goes to
# its build.log, shown when it fails. The package test, a third build of the
# game, runs the same way beside the sanitized tests, which leave the most time
# (their soak and window tests wait); its output follows theirs.
test: build-tests
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER=clang++ \
	  -DPALACE_SANITIZE=ON -DPALACE_INSTALL_HEADLESS=ON \
	  -DPALACE_TOOLS_FROM=$(abspath $(BUILD))/bin -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
	@nice -n 19 cmake --build $(ASAN_BUILD) >$(ASAN_BUILD)/build.log 2>&1 & build=$$!; \
	echo "Building $(ASAN_BUILD) beside the tests of $(BUILD) ($(ASAN_BUILD)/build.log)"; \
	($(call run_tests,$(BUILD),-E '^$(PACKAGE_TEST)$$')); tests=$$?; \
	wait $$build || { tail -n 60 $(ASAN_BUILD)/build.log; exit 1; }; \
	echo "Built $(ASAN_BUILD)"; exit $$tests
	@cd $(BUILD) && nice -n 19 ctest --output-on-failure -R '^$(PACKAGE_TEST)$$' >package_test.log 2>&1 & \
	package=$$!; echo "Running $(PACKAGE_TEST) beside the tests of $(ASAN_BUILD)"; \
	($(call run_tests,$(ASAN_BUILD))); tests=$$?; \
	wait $$package; package=$$?; cat $(BUILD)/package_test.log; \
	[ $$tests -ne 0 ] && exit $$tests; exit $$package

install:
	[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF
	cmake --build $(BUILD)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The manifest lists the installed files without DESTDIR; give the same DESTDIR.
uninstall:
	@[ -f "$(MANIFEST)" ] || { echo "no $(MANIFEST): nothing was installed from this build"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  rm -f -- "$(DESTDIR)$$file"; \
	  case "$$file" in */palace-rivers/*) ours=$$(dirname "$(DESTDIR)$$file");; esac; \
	done < "$(MANIFEST)"; \
	[ -z "$${ours:-}" ] || rmdir --ignore-fail-on-non-empty -- "$$ours"
	rm -f -- "$(MANIFEST)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
