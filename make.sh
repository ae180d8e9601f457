#!/bin/sh
# The README's two commands where make is not installed yet:
#   sh make.sh run     install what building and running need, build, start the program
#   sh make.sh test    install what the tests add too, build, run every test
# It needs nothing but sh: it installs the goal's packages (scripts/install-deps, which brings
# make), then hands the goal and any VARIABLE=value after it to make.
set -eu
cd "$(dirname "$0")"
case ${1:-} in
run) sh scripts/install-deps ;;
test) sh scripts/install-deps --tests ;;
*)
    echo "usage: sh make.sh run|test [VARIABLE=value ...] (for every other goal: make)" >&2
    exit 2
    ;;
esac
exec make "$@"
