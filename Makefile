# The two commands of the README:
#   make run   builds the game and opens its window (ARGS="..." passes options)
#   make test  runs the fuzz targets, then builds everything with sanitizers and runs every test
#   make soak  the save store's crash test with 1000 kills (KILLS=N for another number)
.PHONY: run test build deps bench fuzz soak clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	./build/release/kumipa2 $(ARGS)

# The fuzz targets run first, so that ctest's summary closes the output.
test: deps
	@$(MAKE) --no-print-directory fuzz
	@cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKP_SANITIZE=ON -DKP_BENCH=OFF >/dev/null
	@cmake --build build/asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# The save store's crash test at length: KILLS kills of a child in the middle of its saves (and of
# the loads that repair a folder), then its figures; no reported save may be lost.
KILLS ?= 1000
soak: build
	KP_CRASH_ROUNDS=$(KILLS) ./build/release/savedata_FileStoreCrash_test --gtest_filter='FileStoreCrash.NoKill*'

bench: build
	@for b in build/release/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
