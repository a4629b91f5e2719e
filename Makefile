# Thin front end: the real build is CMake's, in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure test run tools dist fuzz bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# `make run HELP=DIR` for a help set of your own.  Quiet: the build's output
# goes to $(BUILD)/run-build.log and is shown only when the build fails.  It
# builds what run.sh runs and the tools an author runs next (helpcheck,
# mkscreen, mkhelp); the help set is checked before that.
HELP ?=
RUN_TARGETS = pophelp_com dos_demo pophelp-term author_tools
# $(call quiet-build,TARGETS): cmake --build of those targets (all when
# empty) into $(BUILD)/$@-build.log.
quiet-build = @test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug >/dev/null; \
	cmake --build $(BUILD) -j $(JOBS) $(if $(1),--target $(1)) >$(BUILD)/$@-build.log 2>&1 || { \
	    tail -30 $(BUILD)/$@-build.log; echo "make $@: the build failed ($(BUILD)/$@-build.log)" >&2; exit 1; }
run: deps
	@sh tools/run.sh --check "$(BUILD)" "$(HELP)"
	@echo "make run: building POPHELP.COM, DEMO.COM, the terminal edition and the" \
	    "tools for authors (about 10 seconds the first time); the log is $(BUILD)/run-build.log"
	$(call quiet-build,$(RUN_TARGETS))
	@sh tools/run.sh "$(BUILD)" "$(HELP)"

# The tools for help authors alone: helpcheck, mkscreen and mkhelp.
tools: deps
	@echo "make tools: building helpcheck, mkscreen and mkhelp; the log is $(BUILD)/tools-build.log"
	$(call quiet-build,author_tools)

# What a DOS user downloads: $(BUILD)/dist/POPHELP.ZIP (a FreeDOS package)
# and $(BUILD)/dist/POPHELP.IMG (a 1.44 MB diskette, ready to run).
dist: configure
	cmake --build $(BUILD) -j $(JOBS) --target dist

# A long fuzzing run (seconds per target); `make test` runs a short one.
FUZZ_SECONDS ?= 300
fuzz: configure
	sh tests/fuzz/run.sh "$(FUZZ_SECONDS)" $(BUILD)/fuzz

# Sizes, DOS reads, video bytes per key, instruction counts: a Markdown table.
bench: all
	sh tools/bench.sh $(BUILD)

# The README's sizes table, measured again on this build; `make test` fails
# while README's table differs from it (tools/readme_check.sh).
readme: deps
	$(call quiet-build)
	@sh tools/bench.sh $(BUILD) > $(BUILD)/bench.md
	@sh tools/readme_sizes.sh README.md $(BUILD)/bench.md

# Only a directory that CMake made a build directory of.
clean:
	@if [ -d "$(BUILD)" ] && [ ! -f "$(BUILD)/CMakeCache.txt" ]; then \
	    echo "make clean: $(BUILD) is not a build directory; left alone" >&2; exit 1; fi
	rm -rf "$(BUILD)"
