#!/usr/bin/env bash
# The README's test command from a fresh clone inside a directory that no
# other user may enter, as a home directory of mode 0700 is: every test must
# pass there too, or skip with its reason. The FUSE packages let the
# treelist read-error test mount its failing file system.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh fuse3 python3-fusepy

private=$(mktemp -d) # mode 0700
trap 'rm -rf "$private"' EXIT
[ "$(stat -c %a "$private")" = 700 ]
git clone --quiet "$PWD" "$private/clone"
cd "$private/clone"
cmake -S . -B build -G Ninja >/dev/null && cmake --build build && ctest --test-dir build --output-on-failure -j "$(nproc)"
