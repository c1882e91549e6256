# The two entry points of the README: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: setup setup-tests configure configure-tests build build-tests run test package test-sanitize \
  test-asan test-tsan test-debian13 clean

# What building and running need; the tests' packages come on top of them.
setup:
	./scripts/setup.sh

setup-tests:
	./scripts/setup.sh --tests

CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# A first build for running leaves the tests and benchmarks out, whose packages `make run` does not
# install; a build folder that has them keeps them.
configure: setup
	$(CONFIGURE) $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DKELDA_BUILD_TESTS=OFF -DKELDA_BUILD_BENCHMARKS=OFF)

configure-tests: setup-tests
	$(CONFIGURE) -DKELDA_BUILD_TESTS=ON -DKELDA_BUILD_BENCHMARKS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-tests: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)

GALLERY_DIR ?= $(BUILD_DIR)/gallery

run: build
	$(BUILD_DIR)/src/app/kelda-widgets gallery -o $(GALLERY_DIR)
	./scripts/show-desktop.sh $(BUILD_DIR)

test: build-tests
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD_DIR)/kelda-widgets_<version>_amd64.deb, made by CPack from the build.
package: build
	cmake --build $(BUILD_DIR) --target package

# Sanitizer runs, each in a build folder of its own with assertions on: the whole suite, the hosts
# on their own displays included, under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# tests that race threads or hand work to GLib's main loop from other threads under ThreadSanitizer.
# The display suites run the sanitized host, and fail on any leak of ours; what the toolkit keeps
# for the life of the process is set aside by library in tests/sanitizers/leaks.supp.
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
SANITIZED_BUILD = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDA_BUILD_BENCHMARKS=OFF
LSAN_SUPPRESSED = suppressions=$(CURDIR)/tests/sanitizers/leaks.supp:print_suppressions=0
ASAN_ENV = LSAN_OPTIONS=$(LSAN_SUPPRESSED) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# On a display the toolkit's libraries allocate in frames without frame pointers, which the fast
# unwinder stops at: their leaks are only matched by library function when unwound in full.
ASAN_DISPLAY_ENV = $(ASAN_ENV) LSAN_OPTIONS=$(LSAN_SUPPRESSED):fast_unwind_on_malloc=0
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
CONCURRENCY_TESTS = ^(ConcurrentWriter|SnapshotDecoder\..*[sS]treamed|StoreSample|HostileFiles\.AFileGrowing|FileWatch|AlarmClock|TimelineLoad|MainLoopQueue)

test-sanitize: test-asan test-tsan

test-asan: setup-tests
	cmake -S . -B $(ASAN_DIR) $(SANITIZED_BUILD) \
	  -DCMAKE_CXX_FLAGS_DEBUG='-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined'
	env $(ASAN_ENV) cmake --build $(ASAN_DIR) -j $(JOBS)
	env $(ASAN_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -LE 'display|package'
	env $(ASAN_DISPLAY_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -L display

test-tsan: setup-tests
	cmake -S . -B $(TSAN_DIR) $(SANITIZED_BUILD) -DCMAKE_CXX_FLAGS_DEBUG='-O1 -g -fsanitize=thread'
	env $(TSAN_ENV) cmake --build $(TSAN_DIR) -j $(JOBS) --target model_tests desktop_tests
	env $(TSAN_ENV) ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R '$(CONCURRENCY_TESTS)'

# The whole suite again on Debian 13, in a root made with debootstrap once and kept (see the script).
test-debian13:
	JOBS=$(JOBS) ./scripts/test-debian13.sh

clean:
	rm -rf $(BUILD_DIR)
