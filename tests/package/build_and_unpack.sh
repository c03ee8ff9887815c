#!/usr/bin/env bash
# Builds the Debian package with the build's `package` target and unpacks it into ROOT:
#   build_and_unpack.sh BUILD_DIR NAME_VERSION ROOT
# ROOT/package.deb is the package itself, ROOT/files what it installs.
set -euo pipefail
build=$1 name_version=$2 root=$3
for tool in dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done

deb=$build/${name_version}_$(dpkg --print-architecture).deb
rm -f "$deb"
cmake --build "$build" --target package
[ -f "$deb" ] || { echo "FAIL: the package target did not write $deb" >&2; ls "$build"/*.deb >&2 || true; exit 1; }

rm -rf "$root"
mkdir -p "$root/files"
cp "$deb" "$root/package.deb"
dpkg-deb -x "$root/package.deb" "$root/files"
echo "built and unpacked $deb:"
dpkg-deb -I "$root/package.deb" control
