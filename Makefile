# plainsh: the front door. Each target installs what is missing first
# (scripts/bootstrap.sh), then hands over to the CMake presets.

# A tool or file from each package that the build needs.
NEEDED = i686-w64-mingw32-g++-posix i686-w64-mingw32-windres \
         x86_64-w64-mingw32-g++-posix wine /usr/lib/wine/wine \
         /usr/lib/wine/wine64 npm cmake g++ \
         clang clang-tidy clang-format cppcheck jq python3 \
         /usr/src/googletest/CMakeLists.txt /usr/include/benchmark/benchmark.h \
         /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a

FUZZ_SECONDS ?= 60

.PHONY: build test demo fuzz dist bench tools clean

build: tools
	cmake --preset win32
	cmake --build --preset win32 --target plainsh
	cmake --preset x64
	cmake --build --preset x64 --target plainsh

test: tools
	cmake --workflow --preset host
	cmake --workflow --preset sanitize
	cmake --workflow --preset win32
	cmake --workflow --preset win32-clang
	cmake --workflow --preset x64
	cmake --workflow --preset x64-clang
	-for prefix in build/*/wineprefix build/*/wineprefix64; do \
	  [ ! -d $$prefix ] || WINEPREFIX=$(CURDIR)/$$prefix wineserver -k 2>/dev/null; \
	done; true

demo: tools
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 --target plainsh greet
	@scripts/demo.sh build/win32

fuzz: tools
	cmake --preset sanitize
	cmake --build --preset sanitize
	scripts/fuzz.sh build/sanitize $(FUZZ_SECONDS)

# The i386 tree builds the x64 image too, for its zip and the npm package.
dist: tools
	cmake --preset win32
	cmake --build --preset win32 --target dist

bench: tools
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 --target bench_programs
	cmake --preset x64 >/dev/null
	cmake --build --preset x64 --target bench_programs
	cmake --preset host >/dev/null
	cmake --build --preset host --target split_join_bench
	scripts/bench.sh build/win32 build/x64 build/host

tools:
	@for need in $(NEEDED); do \
	  command -v $$need >/dev/null || [ -e $$need ] || \
	    { scripts/bootstrap.sh || exit 1; break; }; \
	done

clean:
	rm -rf build
