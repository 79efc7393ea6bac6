# The two commands of the README.
#   make run    install what is missing, build, start the game
#   make test   install what is missing, build, run every test; then the same
#               under the address and undefined-behaviour sanitizers

BUILD ?= build
# The same sources and tests under AddressSanitizer and UBSan (clang, which
# also builds the fuzz targets): make test runs both.
ASAN_BUILD ?= build-asan
PACKAGES := g++ cmake ninja-build pkg-config libsdl2-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libstb-dev console-setup-linux xvfb xauth xdotool x11-utils clang \
            libclang-rt-14-dev zlib1g-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build setup clean

setup:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: setup
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

run: build
	cd $(BUILD)/bin && ./palace-rivers

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DPALACE_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$$(nproc)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
