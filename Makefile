# make run    build the program and start it from the repository root
# make test   build everything and run the test suite
# make build  install what is missing, configure and build (program and tests)
# make clean  remove the build directory

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# What `build` installs and whether it builds the tests; `run` needs the program only.
DEPS := test
TESTING := ON
run: DEPS := run
run: TESTING := OFF

.PHONY: build run test clean

build:
	scripts/install-deps $(DEPS)
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$(TESTING)
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/zarvo

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

clean:
	rm -rf $(BUILD_DIR)
