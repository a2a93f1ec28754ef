# Everything a fresh Debian 12 machine needs: `make run` or `make test`.
# The build settings live in CMakePresets.json; the scripts call its presets.
JOBS ?= $(shell nproc)
# ccache takes paths below the checkout as relative, so a second clone or
# worktree of the project reuses the first one's objects.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: all deps configure build run test checks ci sanitize fuzz bench clean format windows test-windows reproducible

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

run: build
	@JOBS=$(JOBS) bash scripts/run.sh

# Every test of behaviour: the unit, window, printing and system tests. Most
# of their time is spent waiting on clocks (print deadlines, schedulers that
# restart), so three times as many run side by side as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 )))
test: build
	ctest --preset default -j $(TEST_JOBS)

# What CI checks beyond the tests of behaviour: the sources (clang-format,
# clang-tidy, what the shipped targets link), the Debian package, a minute of
# fuzzing, and the tests of behaviour again under the sanitizers.
checks: build
	JOBS=$(JOBS) ctest --preset checks -j $(JOBS)
	JOBS=$(JOBS) bash scripts/fuzz.sh 60
	JOBS=$(JOBS) bash scripts/sanitizer-test.sh

# Everything CI runs: .ci/run is this. Each stage says how long it took.
CI_STAGES := test test-windows checks
ci:
	@for stage in $(CI_STAGES); do \
	  started=$$(date +%s); \
	  $(MAKE) --no-print-directory $$stage || exit 1; \
	  echo "ci: $$stage took $$(($$(date +%s) - started)) s"; \
	done

# The Windows program and its installer, cross-built with MinGW-w64:
# build-windows/skarvel-calculator-<version>-setup.exe. The first run builds
# the Windows Qt (half an hour or more) into a cache that later runs reuse.
windows:
	@bash scripts/install-windows-deps.sh
	qt=$$(JOBS=$(JOBS) bash scripts/windows-qt.sh) && SKARVEL_WINDOWS_QT=$$qt cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The Windows build's unit and window tests, its installer and the installed
# program, under Wine with a private prefix, X server and printer.
test-windows: windows
	bash scripts/windows-test.sh build-windows

# The commit built twice, from two fresh clones in different folders: the
# Debian package, the Windows installer and every .exe and DLL it installs
# must come out the same to the byte (scripts/reproducible-check.sh).
reproducible:
	JOBS=$(JOBS) bash scripts/reproducible-check.sh

# The whole test suite again under AddressSanitizer, LeakSanitizer and UBSan.
sanitize: deps
	JOBS=$(JOBS) bash scripts/sanitizer-test.sh

# A fuzz campaign of 10^8 executions of the calculation (RUNS=... for another count).
fuzz: deps
	JOBS=$(JOBS) bash scripts/fuzz.sh

# Start-up time and memory against a minimal Qt window; not a test.
bench: deps
	JOBS=$(JOBS) bash bench/run.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-fuzz build-bench build-windows
