# A thin layer over CMake; see the README.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR ?= demo-out
BENCH_DIR ?= build-bench
WINDOWS_DIR ?= build-windows
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local

.PHONY: all build tools demo game test test-stress test-sanitize test-windows fuzz bench install windows clean

WINE ?= $(shell command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The tools alone, for the demo and for use: no test is compiled.
tools:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tools

demo: tools
	scripts/demo.sh $(BUILD_DIR)/bin $(DEMO_DIR)

# The example game for the machine, a ROM set for MAME and a .neo file (needs
# Debian's gcc-m68k-linux-gnu and binutils-m68k-linux-gnu).
game: tools
	scripts/make-game.sh $(BUILD_DIR)/bin

# Every test but the stress tests (hundreds of concurrent runs and kills,
# minutes of CPU), which test-stress runs.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE slow

test-stress: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L slow

test-sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON -DKIT_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS) -LE slow

# Every tool cross-compiled for 64-bit Windows (needs g++-mingw-w64-x86-64).
windows:
	cmake -S . -B $(WINDOWS_DIR) --toolchain cmake/mingw-w64-x86_64.cmake -DKIT_WERROR=$(WERROR)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The tests cross-built too and run against the .exe files under wine (needs
# wine64); one wine prefix, started once, serves the whole run. Now and then
# wine fails to start a test program at all (no output, a few milliseconds):
# a test that fails is run once more, and counts as failed only if it fails
# again.
WINEPREFIX ?= $(abspath $(WINDOWS_DIR))/wineprefix
test-windows: windows
	WINEPREFIX=$(WINEPREFIX) WINEDEBUG=-all $(WINE) wineboot --init >/dev/null 2>&1 || true
	cd $(WINDOWS_DIR) && WINEPREFIX=$(WINEPREFIX) WINEDEBUG=-all ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

# The tools and their man pages only: no test program is built for it.
install: tools
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Google Benchmark of the conversions, then the whole tools against cat and cp.
bench:
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKIT_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bin/kit_bench --benchmark_min_time=0.5
	$(BENCH_DIR)/bin/kit_gfxset_bench --benchmark_min_time=0.5
	bench/run.sh $(BENCH_DIR)/bin $(BENCH_DIR)/bin

# Each libFuzzer target for FUZZ_SECONDS seconds (needs clang and libclang-rt-dev).
fuzz:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DKIT_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_DIR)/bin $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(DEMO_DIR)
