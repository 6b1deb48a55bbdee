# The two commands of README.md: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc)
SAMPLE ?= $(BUILD_DIR)/sample.sdf
PREFIX ?= /usr/local

export ASAN_OPTIONS ?= halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

.PHONY: all deps build build-asan fuzz-build fuzz test run sample bench clean screenshot install deb

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)

# The fuzz target over database bytes needs clang's libFuzzer, so it has a build folder of its own.
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)

# Fuzzes for FUZZ_SECONDS; what it learns stays in $(FUZZ_BUILD_DIR)/corpus, findings go to findings/.
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# Every test, a short fuzz run with a fixed seed, then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: build build-asan fuzz-build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	fuzz/run.sh --smoke $(FUZZ_BUILD_DIR)
	ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

sample: build
	QUILLORY_ENCRYPT=$(BUILD_DIR)/tools/quillory-encrypt tools/make-sample.sh $(SAMPLE)

# Quillory runs in the build folder, beside the sample database: File, Open, "sample.sdf", OK.
# Without a screen it says so and prints the sample's tree instead.
run: sample
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  echo "Starting Quillory. Open the sample with File, Open: type sample.sdf and tap OK."; \
	  cd $(dir $(SAMPLE)) && $(abspath $(BUILD_DIR))/src/shell/quillory; \
	else \
	  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so Quillory cannot open its window."; \
	  echo "This is the tree it would show for $(SAMPLE):"; \
	  $(BUILD_DIR)/tools/quillory-dump $(SAMPLE); \
	fi

# The picture of the main window in README.md, made on the offscreen platform.
screenshot: sample
	tools/screenshot.sh $(BUILD_DIR) docs/main-window.png docs/table-page.png

# The program, quillory-dump, the desktop entry, icons, manual pages and the MIME type under PREFIX
# (DESTDIR, when set, stages them for a package).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package of the install, quillory_VERSION_ARCH.deb, in $(BUILD_DIR).
deb: build
	packaging/make-deb.sh $(BUILD_DIR) $(BUILD_DIR)

bench: build sample
	bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
