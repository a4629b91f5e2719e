# Thin front end: the real build is CMake's, in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure test run clean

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

clean:
	rm -rf $(BUILD)
