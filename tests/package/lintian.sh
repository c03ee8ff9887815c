#!/usr/bin/env bash
# Lintian on the built package: no errors. The warnings it gives are printed for the record.
#   lintian.sh ROOT      (ROOT as left by build_and_unpack.sh)
set -euo pipefail
root=$1
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed" >&2; exit 77; }
report=$(lintian --no-tag-display-limit "$root/package.deb" 2>&1 || true)
echo "${report:-lintian: nothing to report}"
if grep -q '^E: ' <<<"$report"; then
    echo "FAIL: lintian reports errors" >&2
    exit 1
fi
echo "PASS"
