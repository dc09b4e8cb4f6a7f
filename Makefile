# plainsh: the front door. Each target installs what is missing first
# (scripts/bootstrap.sh), then hands over to the CMake presets.

# Wine 10's root file system, where CMake looks for it: in the cache, as the
# tests' host programs are.
WINE10_ROOT := $(or $(XDG_CACHE_HOME),$(or $(HOME),/var/tmp)/.cache)/plainsh/wine10

# A tool or file from each package that the build needs, and Wine 10.
NEEDED = i686-w64-mingw32-g++-posix i686-w64-mingw32-windres \
         x86_64-w64-mingw32-g++-posix wine /usr/lib/wine/wine \
         /usr/lib/wine/wine64 npm cmake g++ \
         clang clang-tidy clang-format cppcheck jq python3 mmdebstrap bwrap \
         /usr/src/googletest/CMakeLists.txt /usr/include/benchmark/benchmark.h \
         /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a \
         $(WINE10_ROOT)/.plainsh-root

FUZZ_SECONDS ?= 60
# How many jobs the presets share, for building and the Wine prefixes' tests.
JOBS ?= $(shell nproc)

PRESETS = host sanitize win32 win32-clang x64 x64-clang

.PHONY: build test demo fuzz dist bench tools clean $(PRESETS:%=test-%)

# Without the tests, so without their host programs or a registry: the
# images are build/release/i386/plainsh.exe and build/release/x64/plainsh.exe.
build: tools
	cmake --preset release
	cmake --build --preset release --target plainsh plainsh_x64

# The presets run side by side, each printing its output when it is done;
# `make test-PRESET` runs one. Their builds share make's job slots.
test: tools
	$(MAKE) --no-print-directory -k -j$(JOBS) --output-sync=target \
	  $(PRESETS:%=test-%)

$(PRESETS:%=test-%): test-%: tools
	cmake --preset $*
	+cmake --build --preset $*
	ctest --preset $*
	-for prefix in build/$*/wineprefix build/$*/wineprefix64; do \
	  [ ! -d $$prefix ] || WINEPREFIX=$(CURDIR)/$$prefix wineserver -k 2>/dev/null; \
	  [ ! -d $$prefix-wine10 ] || WINEPREFIX=$(CURDIR)/$$prefix-wine10 \
	    scripts/wine10.sh $(WINE10_ROOT) wineserver -k 2>/dev/null; \
	done; true

demo: tools
	cmake --preset release >/dev/null
	cmake --build --preset release --target plainsh greet
	@scripts/demo.sh build/release/i386

fuzz: tools
	cmake --preset sanitize
	cmake --build --preset sanitize
	scripts/fuzz.sh build/sanitize $(FUZZ_SECONDS)

# The i386 tree builds the x64 image too, for its zip and the npm package.
dist: tools
	cmake --preset release
	cmake --build --preset release --target dist

bench: tools
	cmake --preset release >/dev/null
	cmake --build --preset release --target bench_programs
	cmake --preset release-x64 >/dev/null
	cmake --build --preset release-x64 --target bench_programs
	cmake --preset host >/dev/null
	cmake --build --preset host --target split_join_bench
	scripts/bench.sh build/release/i386 build/release/x64 build/host

tools:
	@for need in $(NEEDED); do \
	  command -v $$need >/dev/null || [ -e $$need ] || \
	    { scripts/bootstrap.sh || exit 1; break; }; \
	done

clean:
	rm -rf build
