# The two commands of the README:
#   make run   builds the game (and only what it needs) and opens its window (ARGS="..." passes options)
#   make test  runs the fuzz targets, then builds everything with sanitizers and runs every test,
#              then builds the release configuration and runs every test again, so that what
#              players run is what passes
#   make soak  the save store's crash test with 1000 kills (KILLS=N for another number)
# make bench builds and runs the benchmarks in a folder of their own.
.PHONY: run test build deps bench fuzz soak clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

deps:
	@scripts/install-deps

# make run and the release half of make test share this configuration, so a run after a test
# builds nothing again.
RELEASE_CONFIG = cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_BENCH=OFF >/dev/null

build: deps
	@$(RELEASE_CONFIG)
	@cmake --build build/release -j $(JOBS) --target kumipa2

run: build
	./build/release/kumipa2 $(ARGS)

# The fuzz targets run first, so that ctest's summary closes the output.
test: deps
	@$(MAKE) --no-print-directory fuzz
	@cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKP_SANITIZE=ON -DKP_BENCH=OFF >/dev/null
	@cmake --build build/asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(RELEASE_CONFIG)
	@cmake --build build/release -j $(JOBS)
	cd build/release && ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# The save store's crash test at length: KILLS kills of a child in the middle of its saves (and of
# the loads that repair a folder), then its figures; no reported save may be lost.
KILLS ?= 1000
soak: deps
	@$(RELEASE_CONFIG)
	@cmake --build build/release -j $(JOBS) --target savedata_FileStoreCrash_test
	KP_CRASH_ROUNDS=$(KILLS) ./build/release/savedata_FileStoreCrash_test --gtest_filter='FileStoreCrash.NoKill*'

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS) --target benchmarks kumipa2
	@for b in build/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== start to first frame"; bench/startup-time build/bench

clean:
	rm -rf build
