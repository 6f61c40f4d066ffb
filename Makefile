# The two entry points: `make run` and `make test`. Both install what is
# missing, configure and build; nothing else needs to be done by hand.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
CMAKE ?= cmake

.PHONY: run test fuzz deps build-release build-test tsan clean

deps:
	@bash scripts/install-deps.sh

build-release: deps
	@$(CMAKE) -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS) --target client

run: build-release
	./$(RELEASE_DIR)/app/client $(ARGS)

build-test: deps
	@$(CMAKE) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
	@$(CMAKE) --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The libFuzzer targets, built with clang, 30 seconds each on their seeds.
fuzz: deps
	@bash scripts/fuzz.sh build/fuzz

# The tests of threaded code (cross-thread posting, HTTP body threads, the
# socket thread of the network client) under ThreadSanitizer, in their own build.
TSAN_DIR := build/tsan
tsan: deps
	@$(CMAKE) -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_TSAN=ON -DGAME_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
	@$(CMAKE) --build $(TSAN_DIR) -j $(JOBS) --target core_tests runtime_http_tests runtime_net_tests net_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/scripts/tsan.supp" ctest --output-on-failure --no-tests=error -j $(JOBS) \
	  -R '^(SchedulerThreads|WebRequestTest|BodySinkTest|SocketTest|NetClientTest|NetLuaTest|WebSocketTest|WebSocketNetClientTest)\.' --timeout 300

clean:
	rm -rf build
