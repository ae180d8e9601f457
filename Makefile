# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Qt WebEngine refuses to start as root unless its sandbox is off; only then is it turned off.
TEST_ENV := QT_QPA_PLATFORM=offscreen $(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1)

.PHONY: run test build deps deb

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/orvane-selector

test: build
	cd $(BUILD_DIR) && env $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

deb: build
	cd $(BUILD_DIR) && cpack -G DEB
