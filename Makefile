# Set-up, build, run and test. Missing Debian packages are installed when
# running as root; otherwise the exact apt-get line is printed.
# Building and running need only these:
RUN_PACKAGES := cmake ninja-build g++ pkg-config libncurses-dev
# The tests, benchmarks and fuzz targets add these (clang and the sanitizer
# runtime of the distribution's clang, whichever version that is, for
# libFuzzer; tmux for the end-to-end tests inside it; dpkg-dev, debhelper, file,
# lintian and autopkgtest for the Debian packages' test, rpm and rpmlint for
# the RPM's; the three shells for the completions'):
TEST_PACKAGES := libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev clang \
                 libclang-rt-dev tmux dpkg-dev debhelper file lintian autopkgtest \
                 rpm rpmlint bash-completion zsh fish
DEB_PACKAGES := dpkg-dev file
# bc and qalc only for the figures of -e beside them (bench/evalbench.cpp).
BENCH_PACKAGES := libbenchmark-dev libvterm-dev bc qalc
FUZZ_PACKAGES := clang libclang-rt-dev
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs: `make fuzz`, and the short run of `make test`.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 25
# Where `make deb` builds.
DEB_DIR ?= build-deb
# Where `make install` puts the program and its files (DESTDIR before it),
# and the build it installs from.
PREFIX ?= /usr/local
BUILD_DIR ?= build

.PHONY: all check deps deps-test deps-deb deps-bench deps-fuzz build run test bench clean deb \
        fuzz install uninstall

# `make` alone builds the program.
all: build

# $(call installmissing,PACKAGES); elsewhere than on Debian and its kin only
# a note (the packages are named differently there: README.md).
define installmissing
@command -v dpkg-query >/dev/null 2>&1 || \
  { echo "note: no dpkg-query, so the packages needed are not checked (README.md names them)"; exit 0; }; \
missing=""; for p in $(1); do \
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
endef

deps:
	$(call installmissing,$(RUN_PACKAGES))
deps-test:
	$(call installmissing,$(RUN_PACKAGES) $(TEST_PACKAGES))
deps-deb:
	$(call installmissing,$(RUN_PACKAGES) $(DEB_PACKAGES))
deps-bench:
	$(call installmissing,$(RUN_PACKAGES) $(BENCH_PACKAGES))
deps-fuzz:
	$(call installmissing,$(RUN_PACKAGES) $(FUZZ_PACKAGES))

# The program alone (and its compressed documents, for `make install`);
# `make test` builds the tests and benchmarks.
build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) --target quintaro

run: build
	cd forms && ../build/quintaro

test: deps-test
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUINTARO_SANITIZE=ON
	cmake --build build-test
	# The memory-limit tests need a program built without sanitizers.
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target quintaro
	QUINTARO_RELEASE_BINARY=$(CURDIR)/build/quintaro \
	  ctest --test-dir build-test --output-on-failure -j$(JOBS)
	sh tests/fuzz/run.sh build-fuzz $(FUZZ_TEST_SECONDS)

check: test

# The libFuzzer targets (clang), all at once for FUZZ_SECONDS each.
fuzz: deps-fuzz
	sh tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: deps-bench
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target numbers_bench evalbench
	build/bench/numbers_bench
	build/bench/evalbench

# The program, its forms, completions and documents under PREFIX; DESTDIR
# stages them elsewhere, as packagers do. It installs what `make build` made
# and builds nothing: `sudo make install` would otherwise build as root in
# the user's tree. The list of what it put where is kept beside the program's
# data, PREFIX/share/quintaro/install_manifest.txt, for `make uninstall`;
# CMake's copy in the build folder is removed, as it would be root's.
install:
	@[ -f $(BUILD_DIR)/cmake_install.cmake ] && [ -x $(BUILD_DIR)/quintaro ] || \
	  { echo "make install: nothing built in $(BUILD_DIR)/; run make build first (as yourself, not root)" >&2; exit 1; }
	@# A source newer than what was built from it (ninja's own dry run
	@# would stop at the check of the globbed folders).
	@stale=$$(find src -type f -newer $(BUILD_DIR)/quintaro -print -quit); \
	for doc in docs/quintaro.1:quintaro.1 README.md:README.md debian/changelog:changelog; do \
	  built=$(BUILD_DIR)/compressed/$${doc#*:}.gz; \
	  [ ! -f "$$built" ] || [ -z "$$(find $${doc%%:*} -newer "$$built")" ] || stale=$${doc%%:*}; \
	done; \
	[ -z "$$stale" ] || \
	  { echo "make install: $$stale is newer than $(BUILD_DIR)/; run make build first (as yourself, not root)" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@rm -f $(BUILD_DIR)/install_manifest.txt

# Takes away the files of the kept list (only those under PREFIX, whatever
# the list says), then the folders the install made where they are left
# empty.
uninstall:
	@manifest="$(DESTDIR)$(PREFIX)/share/quintaro/install_manifest.txt"; \
	[ -f "$$manifest" ] || \
	  { echo "make uninstall: quintaro is not installed under $(DESTDIR)$(PREFIX) (no $$manifest)" >&2; exit 1; }; \
	prefix=$$(realpath -m "$(PREFIX)"); list=$$(cat "$$manifest") || exit 1; \
	printf '%s\n' "$$list" | grep -v '/$$' | awk -v p="$$prefix/" 'index($$0, p) == 1' | sed 's|^|$(DESTDIR)|' | \
	  xargs -r -d '\n' rm -f -- || exit 1; \
	printf '%s\n' "$$list" | grep '/$$' | sed 's|^|$(DESTDIR)|' | \
	  while IFS= read -r folder; do rmdir -- "$$folder" 2>/dev/null || true; done; \
	echo "removed quintaro from $(DESTDIR)$(PREFIX)"

clean:
	rm -rf build build-test build-deb build-fuzz

# A Debian package of the installed tree, built for /usr so that the program
# names the folder its form is really installed in, with Debian's hardening
# flags. dpkg-shlibdeps (dpkg-dev) and file give the package its Depends
# line. The file dates are those of the last commit, and the source and
# build folders are mapped away from the debugging information (whose hash
# is the build id), so two builds of the same tree give the same bytes.
DEB_EPOCH = $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: export SOURCE_DATE_EPOCH = $(DEB_EPOCH)
deb: deps-deb
	cmake -S . -B $(DEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DQUINTARO_INSTALL_MANIFEST=OFF \
	  "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$(abspath $(DEB_DIR))=build-deb" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_DIR)
	@# cpack makes the folders of the package with the umask: a wide one.
	cd $(DEB_DIR) && umask 022 && cpack -G DEB
	@ls $(DEB_DIR)/*.deb

# The terminal figures beside a raw echo, sc and dialog (docs/benchmarks.md).
# The peers are only for this: apt-get install sc dialog; a missing one is
# skipped with a note.
.PHONY: bench-term
bench-term: deps-bench
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target quintaro rawecho termbench
	build/bench/termbench
