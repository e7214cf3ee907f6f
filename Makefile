# Entry points; see README.md.
.PHONY: setup run test deb

setup:
	scripts/setup.sh

run: setup
	scripts/run.sh

test:
	KOVA_WERROR=ON scripts/setup.sh
	scripts/test.sh

# The Debian package of build/: build/kova_VERSION_amd64.deb.
deb: setup
	cd build && cpack -G DEB
