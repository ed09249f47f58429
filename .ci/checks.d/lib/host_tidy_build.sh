#!/usr/bin/env bash
# Configures the host build whose compile commands the clang-tidy passes
# use (with clang, as clang-tidy reads them), and prints its folder. The
# passes of the cross builds check only what it does not compile.
set -euo pipefail
build=build-tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
echo "$build"
