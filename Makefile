# The project's interface. See README.md.
SHELL      := /bin/bash
JOBS       ?= $(shell nproc)
WIN_DIR    := build/win64
NATIVE_DIR := build/native
FUZZ_DIR   := build/fuzz
FUZZ_SECONDS ?= 300
FUZZ_SHORT_SECONDS ?= 15
# The folder of photos `make bench` measures (made by scripts/make-photos when it is the default).
PNGBENCH_PHOTOS ?= $(NATIVE_DIR)/photos
export WINEPREFIX := $(CURDIR)/build/wine
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24"

.PHONY: all deps build build-win build-native build-fuzz test test-win test-native test-sanitize test-fuzz run bench fuzz format dist dist-tests clean

all: build

deps:
	@scripts/deps

$(WIN_DIR)/CMakeCache.txt:
	cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(NATIVE_DIR)/CMakeCache.txt:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(NATIVE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build-win: $(WIN_DIR)/CMakeCache.txt
	cmake --build $(WIN_DIR) -j$(JOBS)

build-native: $(NATIVE_DIR)/CMakeCache.txt
	cmake --build $(NATIVE_DIR) -j$(JOBS)

# libFuzzer targets and the portable unit tests: their own clang-14 tree
# where everything is built with ASan and UBSan.
$(FUZZ_DIR)/CMakeCache.txt:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT_FUZZERS=ON

build-fuzz: $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j$(JOBS)

# Every fuzzer for FUZZ_SECONDS (default 5 minutes), JOBS of them side by
# side (at most one per core); `make test` runs each briefly.
fuzz: deps build-fuzz
	scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS)

test-fuzz: build-fuzz
	scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SHORT_SECONDS) $(JOBS)

# The portable unit tests once more, under ASan and UBSan (the fuzzing tree;
# imgconv under Wine is the Windows tree's business and runs in test-native).
test-sanitize: build-fuzz
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j$(JOBS) -LE wine-imgconv

build: deps
	$(MAKE) --no-print-directory build-win build-native

test: build
	$(MAKE) --no-print-directory test-native test-win test-sanitize test-fuzz

test-native:
	ctest --test-dir $(NATIVE_DIR) --output-on-failure -j$(JOBS)

test-win:
	$(XVFB) scripts/wine-ctest $(WIN_DIR) -j$(JOBS)

# Builds only the two programs the demo runs.
run: deps $(WIN_DIR)/CMakeCache.txt
	cmake --build $(WIN_DIR) -j$(JOBS) --target Strendal Veltrano
	scripts/run-demo

# The release for Windows users: build/dist/Strendal-Veltrano-<version>-win64.zip
# (stripped programs) and its -debug.zip beside it. `make dist SIGN_CERT=a.pfx
# SIGN_PASSWORD=...` signs the programs (make passes both on to the script in
# its environment, never on a command line it echoes).
dist: deps build-win
	scripts/make-dist $(WIN_DIR) build/dist

# The Windows tests for a real Windows machine:
# build/dist/Strendal-Veltrano-<version>-tests.zip (run-tests.cmd inside).
dist-tests: deps build-win
	scripts/make-dist-tests $(WIN_DIR) build/dist

# Benchmarks: one independent command per line.
bench: build
	scripts/winrun $(WIN_DIR)/bench/install_wait_bench.exe
	scripts/winrun $(WIN_DIR)/bench/hover_rest_bench.exe
	scripts/winrun $(WIN_DIR)/bench/many_keys_bench.exe
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(NATIVE_DIR) -DPROJECT_BENCHMARKS=ON
	cmake --build $(NATIVE_DIR) -j$(JOBS) --target pngbench
	$(NATIVE_DIR)/bin/pngbench $(PNGBENCH_ARGS)
	$(NATIVE_DIR)/bin/pngbench --write-corpus $(NATIVE_DIR)/large-images
	$(NATIVE_DIR)/bin/pngbench $(PNGBENCH_ARGS) $(NATIVE_DIR)/large-images
	scripts/make-photos $(NATIVE_DIR)/photos
	$(NATIVE_DIR)/bin/pngbench $(PNGBENCH_ARGS) $(PNGBENCH_PHOTOS)
	scripts/make-real-world $(NATIVE_DIR)/real-world
	$(NATIVE_DIR)/bin/pngbench $(PNGBENCH_ARGS) $(NATIVE_DIR)/real-world
	$(NATIVE_DIR)/bin/pngbench --peak-memory $(NATIVE_DIR)/real-world/photo-12mp-4000x3000.png
	[ -f $(NATIVE_DIR)/limit/limit-rgba8-interlaced-16384x16384.png ] || \
		$(NATIVE_DIR)/bin/pngbench --write-limit-pictures $(NATIVE_DIR)/limit
	PNGBENCH_DECODERS=own,libpng,spng,wuffs $(NATIVE_DIR)/bin/pngbench --peak-memory $(NATIVE_DIR)/limit
	LANG=zh_CN.UTF-8 scripts/winrun $(WIN_DIR)/bench/quotation_search_bench.exe
	scripts/bomb-replay $(WIN_DIR) $(NATIVE_DIR)
	scripts/stored-form-replay $(NATIVE_DIR)

# The sources in the style of .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf build
