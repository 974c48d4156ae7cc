# make run   installs what is missing, builds, starts the program
# make test  installs what is missing, builds, runs every test (release, sanitizers, a short fuzz run)
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300

# Debian packages the build and the tests need.
BUILD_DEBS := cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev libxkbcommon-dev
TEST_DEBS := clang libclang-rt-14-dev locales ngspice xvfb xauth fonts-liberation desktop-file-utils \
  xdotool x11-utils dbus-daemon dbus-bin at-spi2-core python3-pyatspi
RUN_DEBS := fonts-liberation qt6-translations-l10n

.PHONY: run test build deps-build deps-test release sanitize fuzz fuzz-short bench assets clean

define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps-build:
	$(call install_missing,$(BUILD_DEBS) $(RUN_DEBS))

deps-test: deps-build
	$(call install_missing,$(TEST_DEBS))

release: deps-build
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build: release

run: release
	@if [ -x build/release/app/velandra ]; then exec build/release/app/velandra; \
	else build/release/cli/velandra-calc corrente; fi

sanitize: deps-test
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

fuzz-build: deps-test
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target calculate_fuzz

# make fuzz FUZZ_SECONDS=600 for a longer run; the corpus stays in build/fuzz/corpus.
fuzz: fuzz-build
	mkdir -p build/fuzz/corpus
	build/fuzz/fuzz/calculate_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=256 build/fuzz/corpus fuzz/seeds

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=20

test: deps-test release
	ctest --preset release -j $(JOBS)
	$(MAKE) sanitize
	$(MAKE) fuzz-short

bench: deps-build
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	build/bench/bench/calculate_bench

assets:
	bash assets/src/generate.sh

clean:
	rm -rf build
