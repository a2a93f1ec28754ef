# Everything a fresh Debian 12 machine needs: `make run` or `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test sanitize fuzz clean format

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)/app/skarvel-calculator

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) bash scripts/fuzz.sh 60
	JOBS=$(JOBS) bash scripts/sanitizer-test.sh

# The whole test suite again under AddressSanitizer, LeakSanitizer and UBSan.
sanitize: deps
	JOBS=$(JOBS) bash scripts/sanitizer-test.sh

# Fuzzes the calculation until stopped.
fuzz: deps
	JOBS=$(JOBS) bash scripts/fuzz.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz
