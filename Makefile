# The two commands of the README:
#   make run   builds the game and opens its window (ARGS="..." passes options)
#   make test  runs the fuzz targets, then builds everything with sanitizers and runs every test
.PHONY: run test build deps bench fuzz clean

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

bench: build
	@for b in build/release/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
