# The two commands a newcomer needs: `make run` and `make test` (`sh make.sh run|test` where
# make is not installed yet). Each goal first installs the packages it needs (scripts/install-deps).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Qt WebEngine refuses to start as root unless its sandbox is off; only then is it turned off.
TEST_ENV := QT_QPA_PLATFORM=offscreen $(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1)

.PHONY: run test build deps package-deps test-deps deb reproducible build-sanitizers test-sanitizers \
	build-fuzz fuzz bench web

deps:
	@sh scripts/install-deps
package-deps:
	@sh scripts/install-deps --package
test-deps:
	@sh scripts/install-deps --tests

# CMAKE_OPTIONS: more -D settings for the build (CI adds -DORVANE_WERROR=ON).
CMAKE_OPTIONS ?=

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
		echo "make run: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run it from a desktop session"; \
		exit 1; \
	fi
	$(BUILD_DIR)/bin/orvane-selector

test: test-deps build web
	cd $(BUILD_DIR) && env $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

# The package's own modes (its ar members) follow the umask: one umask, so that the same
# commit gives the same bytes.
deb: package-deps build
	cd $(BUILD_DIR) && umask 022 && cpack -G DEB

# The browser page (web/): selection/ compiled with emscripten into build-web/web/site/, one
# index.html. em++ is given fast_float's own folder only, never all of /usr/include; it finds
# its acorn module through NODE_PATH. Debian ships emscripten's libraries built: a user who may
# not write their folder uses them as they are (a frozen cache).
WEB_DIR := build-web
WEB_ENV := NODE_PATH=/usr/share/nodejs \
	$(if $(shell test -w /usr/share/emscripten/cache && echo writable),,EM_FROZEN_CACHE=1)
web: test-deps
	mkdir -p $(WEB_DIR)/include && ln -sfn /usr/include/fast_float $(WEB_DIR)/include/fast_float
	env $(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release -DORVANE_WEB=ON \
		-DFAST_FLOAT_INCLUDE_DIR=$(CURDIR)/$(WEB_DIR)/include $(CMAKE_OPTIONS)
	env $(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)
	@echo "The page: $(WEB_DIR)/web/site/index.html"

FIRST_BUILD ?=
# The Debian package built twice (two folders, file times a year apart) and compared byte for byte.
# FIRST_BUILD=DIR packs the first of the two from that build instead (CI: its Release build).
reproducible: package-deps
	JOBS=$(JOBS) FIRST_BUILD=$(FIRST_BUILD) scripts/check-reproducible build-reproducible

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# ASan's own fast unwinding (frame pointers) on each allocation: the slow one made a test of
# large texts run for minutes.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/sanitizers/lsan.supp
# build-sanitizers alone builds that tree (CI builds it while the suite runs).
build-sanitizers: test-deps
	cmake -S . -B build-sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=ON
	cmake --build build-sanitizers -j $(JOBS)
test-sanitizers: build-sanitizers web
	cd build-sanitizers && env $(TEST_ENV) $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang, each for FUZZ_SECONDS from the seed corpora.
FUZZ_SECONDS ?= 25
build-fuzz: test-deps
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DORVANE_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)
fuzz: build-fuzz
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The batch benchmark: orvane-select against a split-only pass on one pinned core (bench/).
bench: build
	bench/run-bench $(BUILD_DIR)
