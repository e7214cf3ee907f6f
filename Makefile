# Entry points; see README.md.
.PHONY: setup run test

setup:
	scripts/setup.sh

run: setup
	scripts/run.sh

test:
	KOVA_WERROR=ON scripts/setup.sh
	scripts/test.sh
