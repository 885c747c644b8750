# make test  - install what a fresh machine lacks, build, run every test through CTest
# make demo  - run an upgrade on the simulated modem
# make package - the Debian package build/zefra_VERSION_ARCH.deb
# make windows - the engine, zefra-cli and the window program zefra.exe cross-built for
#                Windows: 64-bit in build-windows, 32-bit in build-windows32
# make windows-installer - the installer of the 32-bit programs,
#                          build-windows32/zefra-VERSION-setup.exe (NSIS)
# make test-windows - the Windows build's tests under Wine, zefra-cli.exe and the window program
#                     against the simulator (64-bit and 32-bit), the installer, signed upgrade
#                     executables
# make test-fleet - the Ansible rollout (deploy/ansible) against four simulated racks reached
#                   over ssh on the loopback
# make screenshots - the pictures of docs/images, taken from the programs on an X server of its
#                    own against the simulator (not part of make test: it needs Xvfb and Wine)
BUILD ?= build
WINDOWS_BUILD ?= build-windows
WINDOWS_BUILD32 ?= build-windows32
CMAKE_FLAGS ?=
JOBS ?= 2

.PHONY: all deps configure build test demo package clean windows windows-installer test-windows \
	test-fleet screenshots

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The demo builds only the programs it runs: the window program only when it will be shown.
DEMO_TARGETS = zefra-cli zefra-modem-sim
ifneq ($(ZEFRA_DEMO),cli)
ifneq ($(DISPLAY)$(WAYLAND_DISPLAY),)
DEMO_TARGETS += zefra
endif
endif

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@tools/demo.sh $(BUILD)

package: build
	@cmake --build $(BUILD) --target package

windows:
	@tools/install-deps.sh windows
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@cmake -S . -B $(WINDOWS_BUILD32) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DZEFRA_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD32) -j $(JOBS)

# The 32-bit build's installer is the one to hand out; the 64-bit build's is tested where Wine
# runs no 32-bit program.
windows-installer: windows
	@cmake --build $(WINDOWS_BUILD32) --target windows-installer
	@cmake --build $(WINDOWS_BUILD) --target windows-installer

# The simulator and the native zefra-cli (which builds the upgrade executables) come from the
# Linux build.
test-windows: windows windows-installer build
	@tests/win32/test-under-wine.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_BUILD32)

# Only the two programs the hosts run; ansible-core, ansible-lint and sshd from Debian.
test-fleet: configure
	@tools/install-deps.sh fleet
	@cmake --build $(BUILD) -j $(JOBS) --target zefra-cli zefra-modem-sim
	@if command -v ansible-lint >/dev/null; then \
	  cd deploy/ansible/ansible_collections/korvo/zefra && \
	  ANSIBLE_COLLECTIONS_PATH=$(CURDIR)/deploy/ansible ansible-lint --offline -q; fi
	@timeout 1500 tests/fleet/test-fleet.sh $(BUILD)

# The Linux window program and the Windows one (the program parts of the pictured upgrade
# executables), the simulator and zefra-cli; the X server and Wine come with the Windows tools.
screenshots: configure
	@tools/install-deps.sh windows
	@cmake --build $(BUILD) -j $(JOBS) --target zefra zefra-cli zefra-modem-sim
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target zefra
	@tools/screenshots.sh $(BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_BUILD32)
