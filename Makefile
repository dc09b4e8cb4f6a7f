# plainsh: the front door. Each target first installs what it uses and is
# missing (scripts/bootstrap.sh TARGET, which holds the sets of packages),
# then hands over to the CMake presets.

# The project's own environment for everything that make starts, the build
# and the tests: the caller's Node.js options, npm settings and locale are
# none of theirs (cmake/environment.cmake does the same for a configure run
# without make). NODE_OPTIONS can stop node before it starts, an
# npm_config_* setting change what npm does, a locale what a program prints.
unexport NODE_OPTIONS LANGUAGE $(filter npm_config_% NPM_CONFIG_%,$(.VARIABLES))
export LANG := C.UTF-8
export LC_ALL := C.UTF-8

FUZZ_SECONDS ?= 60
# make bench's rounds, and starts of each way a round.
BENCH_ROUNDS ?= 30
BENCH_STARTS ?= 5
# How many jobs the presets share, for building and the Wine prefixes' tests.
JOBS ?= $(shell nproc)
# How many tests each preset runs at once: four for every three CPUs, and
# no fewer than the presets' own 8 (with which two CPUs were measured). The
# Windows trees' tests spend some of their time waiting, on their Wine
# server and their children; but the bundle's proofs under x86 Wine each
# keep one CPU busy (scripts/env/one_cpu.py), and with two tests a CPU the
# arm64 proofs, the longest, waited behind them half as long again.
TEST_JOBS ?= $(shell n=$$(nproc); n=$$((n * 4 / 3)); echo $$((n > 8 ? n : 8)))

.PHONY: build test hosts demo fuzz dist bundle bench rehearse clean \
  build-x86 build-arm64 build-x86-packages test-packages

# Without the tests, so without their host programs or a registry: the
# images are plainsh.exe and plainsh-status.exe in build/release/i386,
# build/release/x64 and build/release/arm64. Two halves, side by side: the x86
# images build while the arm64 tools install, after the x86 packages; the
# arm64 image is the release-arm64 preset's, the tree that the release
# builds it in. Each half's output comes whole, and make names a half that
# fails.
build:
	+@$(MAKE) --no-print-directory -j2 --output-sync=target build-x86 build-arm64

build-x86-packages:
	@scripts/bootstrap.sh --now x86 build

build-x86: build-x86-packages
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target plainsh plainsh_status plainsh_x64 --parallel $(JOBS)

build-arm64: build-x86-packages
	@scripts/bootstrap.sh --now arm64 build
	@cmake --preset release-arm64 >/dev/null
	@cmake --build --preset release-arm64 --parallel 4

# What make test needs, installed once for the whole run however many
# presets share it (make test's own presets find it done).
test-packages:
	@[ -n "$(PLAINSH_BOOTSTRAPPED)" ] || scripts/bootstrap.sh test

# The host programs that the tests run, every pin of tests/matrix.json, and
# the test registry's tree, into the hosts cache, checked against their
# pins (scripts/env/fetch-hosts.sh); the presets' configure only looks
# there. make test runs it first; where the registry does not answer and
# the cache lacks some, the lanes that need them are left out, and said.
hosts: test-packages
	@scripts/env/fetch-hosts.sh

# The presets run side by side, each printing its output when it is done;
# `make test-PRESET` runs one. Their builds share make's job slots, beside
# the boots of the Wine templates. The
# presets and the lanes that each needs are tests/matrix.json's; which
# lanes this machine can run is decided once, first (scripts/lanes.sh
# decide, into build/plainsh-lanes.txt), and the presets' configure and
# the last lines read that decision: only the presets whose lanes run are
# run, and the last lines say which lanes did not run and which tests were
# run again after Wine failed to start a program. PLAINSH_PRESETS="win32
# x64" runs only those of them (CI's jobs share the presets out so).
LANES_FILE = $(CURDIR)/build/plainsh-lanes.txt
test: test-packages
	-@scripts/env/fetch-hosts.sh
	+@PLAINSH_PRESETS="$(PLAINSH_PRESETS)" scripts/lanes.sh decide $(LANES_FILE) && \
	presets=$$(PLAINSH_PRESETS="$(PLAINSH_PRESETS)" scripts/lanes.sh presets $(LANES_FILE)) || exit 1; status=0; \
	[ -z "$$presets" ] || PLAINSH_LANES=$(LANES_FILE) $(MAKE) --no-print-directory -k -j$(JOBS) \
	  --output-sync=target PLAINSH_BOOTSTRAPPED=1 wine-templates $$(printf 'test-%s ' $$presets) || status=$$?; \
	PLAINSH_PRESETS="$(PLAINSH_PRESETS)" scripts/lanes.sh report $(LANES_FILE) $$presets || status=1; \
	exit $$status

# The Wine templates that every prefix of the trees copies, booted while
# the presets build (a boot that fails is the first test's to make, and to
# say): the tests find them made.
.PHONY: wine-templates
wine-templates:
	-@scripts/lanes.sh templates $(LANES_FILE) >/dev/null 2>&1

# A preset's tree, built and tested, and then the Wine servers of its
# prefixes ended.
test-%: test-packages
	cmake --preset $*
	+cmake --build --preset $*
	ctest --preset $* --parallel $(TEST_JOBS)
	-scripts/env/wine.sh --stop build/$*

# What it prints is the demo: the build's own output only if it fails.
demo:
	@scripts/bootstrap.sh demo
	@mkdir -p build && cmake --preset release >build/demo-build.log 2>&1 && \
	  cmake --build --preset release --target plainsh plainsh_status greet --parallel $(JOBS) \
	    >>build/demo-build.log 2>&1 || { cat build/demo-build.log; exit 1; }
	@scripts/targets/demo.sh build/release/i386

fuzz:
	@scripts/bootstrap.sh fuzz
	cmake --preset sanitize
	cmake --build --preset sanitize
	scripts/targets/fuzz.sh build/sanitize $(FUZZ_SECONDS)

# The i386 tree builds the x64 and arm64 images too, for their zips and the
# npm package.
dist:
	@scripts/bootstrap.sh dist
	cmake --preset release
	cmake --build --preset release --target dist --parallel $(JOBS)

# The test bundle, dist/plainsh-RELEASE-tests.zip: the released images with
# their tests for a Windows machine, which need no toolchain there
# (docs/test-world.md). The i386 GCC test tree writes it, with what the
# tests need.
bundle: test-packages
	cmake --preset win32
	cmake --build --preset win32 --target test_bundle --parallel $(JOBS)
	mkdir -p dist
	cp build/win32/tests/bundle/plainsh-*-tests.zip dist/

bench:
	@scripts/bootstrap.sh bench
	cmake --preset release >/dev/null
	cmake --build --preset release --target bench_programs
	cmake --preset release-x64 >/dev/null
	cmake --build --preset release-x64 --target bench_programs
	cmake --preset release-host >/dev/null
	cmake --build --preset release-host --target split_join_bench
	scripts/targets/bench.sh build/release/i386 build/release/x64 build/release/host \
	  $(BENCH_ROUNDS) $(BENCH_STARTS)

# The workflows run whole here as GitHub runs them, before a tag
# (docs/releasing.md): each job in a fresh Debian 12 root as its runner
# gives it, each workflow twice, the second a re-run. REHEARSE names the
# workflows (ci, release, sign); REHEARSE_OPTIONS gives the rehearsal more,
# --plant FAULT among them.
REHEARSE ?= release ci
rehearse: hosts
	@scripts/targets/rehearse.sh $(REHEARSE_OPTIONS) $(REHEARSE)

clean:
	rm -rf build
