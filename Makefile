# make run    build the program and start it from the repository root; where no display
#             answers (DISPLAY unset, or no X server behind it), play the scripted tour instead;
#             where there is no sound output, give the program OpenAL's null output
# make tour   build and play the scripted tour on a virtual X server: pictures in build/tour/,
#             and the README's pictures in docs/ regenerated
# make test   build everything and run the test suite: in a sanitizer build, the fuzzers for
#             FUZZ_SECONDS each, then the plain build with the Windows build's tests under Wine
#             (see make windows), whose summary closes the output
# make fuzz   build and run the fuzzers (settings, recordings, replays, bindings, sprite
#             sheets, tile maps, pad mappings, netplay packets), each for FUZZ_SECONDS
#             (by default three minutes in all, shared among them)
# make soak   build and run the 20,000-frame random session
# make bench  install the peers' libraries (SDL2, SFML), build, then measure the demo against the
#             floor and the peer programs (docs/performance.md), then the ways of drawing many
#             sprites and shapes against one another (docs/engine.md), then pong played online
#             against pong alone (as root: two network namespaces)
# make build  install what is missing, configure and build (program and tests)
# make windows  install the MinGW-w64 toolchain and Wine, cross-build the libraries (kept in
#             a cache) and build the program for Windows: build-windows/zarvo.exe with its data/;
#             the library sources come from the folder named by ZARVO_DEPS_SOURCES
# make web    install emscripten and Chromium, build the libraries for the web (kept in a cache)
#             and build the program as a page: build-web/ with index.html, zarvo.js, zarvo.wasm,
#             zarvo.data (its data/, packed) with zarvo.data.js, and zarvo-web.zip for a static
#             host, and the example games in build-web/examples/pong/, catch/ and platformer/;
#             the library sources come from the folder named by ZARVO_DEPS_SOURCES
# make clean  remove the build directories

BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
WINDOWS_DIR ?= build-windows
WEB_DIR ?= build-web
# Each fuzzer, with the folders of its seeds, separated by commas (real files: the examples'
# settings and bindings, pong's attract recording, the test sprite sheets and maps and the
# platformer's, netplay's packets); what each one finds is kept in FUZZ_DIR/found/<its name>/.
FUZZERS := settings_fuzz:tests/fuzz/corpus recording_fuzz:tests/fuzz/recordings \
	replay_fuzz:tests/fuzz/recordings bindings_fuzz:tests/fuzz/bindings \
	sheet_fuzz:tests/assets/sprites,examples/platformer/data \
	map_fuzz:tests/assets/maps,examples/platformer/data pad_mappings_fuzz:tests/fuzz/pad-mappings \
	netplay_packet_fuzz:tests/fuzz/netplay-packets
FUZZ_SECONDS ?= $(shell expr 180 / $(words $(FUZZERS)))
JOBS ?= $(shell nproc)

# What `build` installs and builds; `run` and `tour` need the program and the tour only.
DEPS := test
TARGETS := all
run tour: DEPS := run
run tour: TARGETS := zarvo tour_driver
# The Windows program the plain build tests under Wine, and the web build's folder it tests in
# Chromium: only `make test` builds and tests them, and only where their libraries' sources are
# named (ZARVO_DEPS_SOURCES).
WINDOWS_PROGRAM :=
WEB_BUILD :=
ifneq ($(ZARVO_DEPS_SOURCES),)
test: windows web
test: WINDOWS_PROGRAM := $(abspath $(WINDOWS_DIR))/zarvo.exe
test: WEB_BUILD := $(abspath $(WEB_DIR))
endif

.PHONY: build run tour test sanitize fuzz soak windows web clean

build:
	scripts/install-deps $(DEPS)
	cmake --preset release -B $(BUILD_DIR) -DZARVO_WINDOWS_PROGRAM=$(WINDOWS_PROGRAM) \
		-DZARVO_WEB_BUILD=$(WEB_BUILD)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(TARGETS)

run: build
	scripts/run $(BUILD_DIR)

tour: build
	scripts/tour --update-docs $(BUILD_DIR)

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer. Leaks are
# looked for by the leak test alone, with its suppressions; the link-order check would refuse
# the libraries the tests preload (line-buffered output, the virtual gamepad).
sanitize: build
	cmake --preset sanitize -B $(SANITIZE_DIR)
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j2

fuzz: build
	cmake --preset fuzz -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target $(foreach fuzzer,$(FUZZERS),$(firstword $(subst :, ,$(fuzzer))))
	set -e; for pair in $(FUZZERS); do \
		fuzzer=$${pair%%:*}; seeds=$${pair#*:}; mkdir -p $(FUZZ_DIR)/found/$$fuzzer; \
		$(FUZZ_DIR)/tests/fuzz/$$fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			$(FUZZ_DIR)/found/$$fuzzer $$(echo $$seeds | tr , ' '); \
	done

test: build sanitize fuzz
	@[ -n "$(ZARVO_DEPS_SOURCES)" ] || echo "make test: ZARVO_DEPS_SOURCES is not set, so the" \
		"Windows build and its tests under Wine, and the web build and its tests in Chromium," \
		"are left out (see README, Windows and In a browser)"
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

# The full random session: 20,000 frames, about six minutes (the suite runs 2,000).
soak: build
	ZARVO_SOAK_FRAMES=20000 $(BUILD_DIR)/tests/soak_test

# The cross builds' libraries build while the build folder is configured, on JOBS jobs, kept in
# the cache (cmake/ZarvoCrossLibraries.cmake).
windows:
	scripts/install-deps windows
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake -S . -B $(WINDOWS_DIR) \
		-DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64.cmake) -DCMAKE_BUILD_TYPE=Release \
		-DZARVO_WINDOWS_PREFIX=
	cmake --build $(WINDOWS_DIR) -j$(JOBS)

# Debian's emscripten runs with Debian's Python and node modules, whichever are first on the path.
# A page is built for size: MinSizeRel.
web: export EMSDK_PYTHON ?= /usr/bin/python3
web: export NODE_PATH ?= /usr/share/nodejs
web:
	scripts/install-deps web
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DZARVO_WEB_PREFIX=
	cmake --build $(WEB_DIR) -j$(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(WEB_DIR) build-package

# The benchmarks print their tables; each starts its own virtual X server.
.PHONY: bench
bench: DEPS := bench
bench: TARGETS := run_bench run_sprites run_netplay
bench: build
	$(BUILD_DIR)/bench/run_bench
	$(BUILD_DIR)/bench/run_sprites
	$(BUILD_DIR)/bench/run_netplay
