#!/usr/bin/env bash
# Writes the Debian package zentavo_<version>_<arch>.deb into the release
# build folder, from what `cmake --install` puts under /usr. Sets up and
# builds the release tree first when there is none; brings it up to date
# otherwise, unless --no-build is given.
#
#   bash scripts/package.sh [--no-build] [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
build=${1:-build/release}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ "$build" != build/release ]; then
    echo "No build tree in $build." >&2
    exit 1
  fi
  bash scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs"
elif [ $build_first -eq 1 ]; then
  cmake --build "$build" -j "$jobs"
fi

for tool in dpkg-deb dpkg-shlibdeps strip; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: bash scripts/setup.sh installs it." >&2
    exit 1
  fi
done

control_in="$build/package/control"
if [ ! -f "$control_in" ]; then
  echo "$control_in is missing: the tree was configured without the desktop program." >&2
  exit 1
fi

umask 022
work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
# As Debian strips: no symbols, and no notes or comments of the tools.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/zentavo" "$root/usr/bin/zentavo-render"

# The libraries the programs link, as the packages that hold them.
# dpkg-shlibdeps reads debian/control of the folder it runs in.
mkdir -p "$work/debian"
printf 'Source: zentavo\n\nPackage: zentavo\nArchitecture: any\n' >"$work/debian/control"
if ! shlibs=$(cd "$work" && dpkg-shlibdeps -O -e"root/usr/bin/zentavo" -e"root/usr/bin/zentavo-render" 2>"$work/shlibdeps.log"); then
  cat "$work/shlibdeps.log" >&2
  exit 1
fi
depends=${shlibs#shlibs:Depends=}
if [ -z "$depends" ] || [ "$depends" = "$shlibs" ]; then
  echo "dpkg-shlibdeps found no libraries for the programs." >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
size=$(du -s -k --apparent-size "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
sed -e "s/\${Arch}/$arch/" -e "s/\${Installed-Size}/$size/" -e "s/\${shlibs:Depends}/$depends/" \
  "$control_in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

version=$(sed -n 's/^Version: //p' "$root/DEBIAN/control")
deb="$build/zentavo_${version}_${arch}.deb"
# Written beside, then moved into place: a reader never sees half a package.
partial="$build/.zentavo-package-$$.deb"
trap 'rm -rf "$work" "$partial"' EXIT
dpkg-deb --root-owner-group -Zxz --build "$root" "$partial" >/dev/null
mv -f "$partial" "$deb"
echo "$deb"
