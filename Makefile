# The two commands a fresh machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
FRAMES ?= 300
# CI builds with WERROR=ON: a compiler warning fails its build, never a user's.
WERROR ?= OFF

.PHONY: run test bench fuzz deps build-release build-test

deps:
	@scripts/install-deps

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DASHGROVE_TESTS=OFF -DASHGROVE_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS)

# Packs the demo world, serves it over HTTPS on 127.0.0.1 and runs the game against it:
# windowed when a display is there, else a fixed number of headless frames.
run: build-release
	@scripts/run-demo build/release $(FRAMES)

build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DASHGROVE_SANITIZE=ON -DASHGROVE_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build build/test -j $(JOBS)

test: build-test
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DASHGROVE_TESTS=OFF -DASHGROVE_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b"; done; true
	@bench/script-vs-lua build/bench

# libFuzzer targets under fuzz/ (clang); `make test` replays their stored inputs (tests/fuzz).
# Run one over its seeds with e.g.
# build/fuzz/world_list_fuzz fuzz/corpus/world_list_fuzz -max_total_time=60
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DASHGROVE_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_PROJECT_INCLUDE=$(CURDIR)/fuzz/fuzz.cmake -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build build/fuzz -j $(JOBS) --target $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
