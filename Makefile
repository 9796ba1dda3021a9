# The project's interface. See README.md.
SHELL      := /bin/bash
JOBS       ?= $(shell nproc)
WIN_DIR    := build/win64
NATIVE_DIR := build/native
export WINEPREFIX := $(CURDIR)/build/wine
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24"

.PHONY: all deps build build-win build-native test test-win test-native run bench fuzz clean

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

build: deps
	$(MAKE) --no-print-directory build-win build-native

test: build
	$(MAKE) --no-print-directory test-native test-win

test-native:
	ctest --test-dir $(NATIVE_DIR) --output-on-failure -j$(JOBS)

test-win:
	$(XVFB) scripts/wine-ctest $(WIN_DIR) -j$(JOBS)

run: build
	scripts/run-demo

clean:
	rm -rf build
