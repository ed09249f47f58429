#!/usr/bin/env bash
# Every tracked C++ file is laid out as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash .ci/checks.d/lib/ensure_packages.sh clang-format
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
echo "formatting holds in $(git ls-files '*.cpp' '*.h' | wc -l) files"
