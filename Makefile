# Set-up, build, run and test. Missing Debian packages are installed when
# running as root; otherwise the exact apt-get line is printed.
PACKAGES := cmake ninja-build g++ pkg-config libncurses-dev libvterm-dev \
            libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev tmux
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs: `make fuzz`, and the short run of `make test`.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 25

.PHONY: deps build run test bench clean deb fuzz

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get install -y$$missing" >&2; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build

run: build
	cd forms && ../build/quintaro

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUINTARO_SANITIZE=ON
	cmake --build build-test
	# The memory-limit tests need a program built without sanitizers.
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target quintaro
	QUINTARO_RELEASE_BINARY=$(CURDIR)/build/quintaro \
	  ctest --test-dir build-test --output-on-failure -j$(JOBS)
	sh tests/fuzz/run.sh build-fuzz $(FUZZ_TEST_SECONDS)

# The libFuzzer targets (clang), all at once for FUZZ_SECONDS each.
fuzz: deps
	sh tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	build/bench/numbers_bench

clean:
	rm -rf build build-test build-deb

# A Debian package of the installed tree, built for /usr so that the program
# names the folder its form is really installed in. dpkg-shlibdeps (dpkg-dev)
# and file give the package its Depends line.
deb: PACKAGES += dpkg-dev file
deb: deps
	cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
	cmake --build build-deb
	cd build-deb && cpack -G DEB
	@ls build-deb/*.deb

# The terminal figures beside a raw echo, sc and dialog (docs/benchmarks.md).
# The peers are only for this: apt-get install sc dialog; a missing one is
# skipped with a note.
.PHONY: bench-term
bench-term: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target quintaro rawecho termbench
	build/bench/termbench
