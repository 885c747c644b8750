# make test  - install what a fresh machine lacks, build, run every test through CTest
# make demo  - run an upgrade on the simulated modem
# make package - the Debian package build/zefra_VERSION_ARCH.deb
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= 2

.PHONY: all deps configure build test demo package clean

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

clean:
	rm -rf $(BUILD)
