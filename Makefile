# Thin front end: the real build is CMake's, in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure test run fuzz bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: all
	@sh tools/run.sh $(BUILD)

# A long fuzzing run (seconds per target); `make test` runs a short one.
FUZZ_SECONDS ?= 300
fuzz: configure
	sh tests/fuzz/run.sh "$(FUZZ_SECONDS)" $(BUILD)/fuzz

# Sizes, DOS reads, video bytes per key, instruction counts: a Markdown table.
bench: all
	sh tools/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
