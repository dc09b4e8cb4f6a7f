# plainsh: the front door. Each target installs what is missing first
# (scripts/bootstrap.sh), then hands over to the CMake presets.

WINE_ENV = WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all \
           WINEDLLOVERRIDES="mscoree,mshtml="

# A tool or file from each package that the build needs.
NEEDED = i686-w64-mingw32-g++-posix i686-w64-mingw32-windres wine cmake g++ \
         clang /usr/lib/wine/wine /usr/src/googletest/CMakeLists.txt

.PHONY: build test demo tools clean

build: tools
	cmake --preset win32
	cmake --build --preset win32 --target plainsh

test: tools
	cmake --workflow --preset host
	cmake --workflow --preset win32
	-$(WINE_ENV) wineserver -k 2>/dev/null

demo: tools
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 --target plainsh greet
	@scripts/demo.sh build/win32

tools:
	@for need in $(NEEDED); do \
	  command -v $$need >/dev/null || [ -e $$need ] || \
	    { scripts/bootstrap.sh || exit 1; break; }; \
	done

clean:
	rm -rf build
