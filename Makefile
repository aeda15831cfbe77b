# The two commands a newcomer runs: `make run` and `make test`.
# Both install the Debian packages that are missing, configure, and build.

PACKAGES := build-essential cmake ninja-build pkg-config qt6-base-dev qt6-multimedia-dev \
  qt6-webengine-dev libsqlcipher-dev libzip-dev zipcmp zipmerge ziptool libjpeg62-turbo-dev \
  libsodium-dev libmythes-dev googletest libgtest-dev libgmock-dev xvfb xauth openbox libxcb1-dev fonts-dejavu-core

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/tandrel

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/tandrel-bench

clean:
	rm -rf $(BUILD_DIR)
