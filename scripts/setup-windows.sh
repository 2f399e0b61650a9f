#!/usr/bin/env bash
# Installs what the 64-bit Windows cross build and its Wine tests need, Debian only:
#   - the MinGW-w64 compilers (posix threads), its tools and zlib, and Wine;
#   - static MinGW builds of libjpeg-turbo, libpng and expat, made from Debian's own source
#     packages (Debian ships no MinGW builds of them), in PREFIX.
#
#   bash scripts/setup-windows.sh [PREFIX]      (default: build-windows/deps)
#
# The sources are fetched with apt-get source through a private apt configuration under the
# prefix; the system's apt setup is not changed. Safe to run again: installed packages and
# finished libraries are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$(realpath -m "${1:-build-windows/deps}")
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools libz-mingw-w64-dev
  wine wine64
  dpkg-dev patch cmake ninja-build
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each library: its source package, the folder of its CMake project inside the source tree, and
# the options of a static-only MinGW build. Fixes of a source live in cmake/windows/NAME-*.patch.
libraries=(
  "libjpeg-turbo|.|-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF"
  "libpng1.6|.|-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include"
  "expat|expat|-DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF"
)

todo=()
for entry in "${libraries[@]}"; do
  [ -e "$deps/done/${entry%%|*}" ] || todo+=("$entry")
done
if [ ${#todo[@]} -eq 0 ]; then
  echo "Windows dependencies ready in $prefix"
  exit 0
fi

# A private apt configuration with deb-src entries for the system's own Debian archives.
apt_dir=$deps/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src" "$deps/done"
sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.list.d/debian-src.sources"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=true)
# Root fetches as root: apt's _apt sandbox user cannot write into the build tree.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

for entry in "${todo[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  subdir=${rest%%|*}
  read -r -a options <<<"${rest#*|}"
  echo "== building static MinGW $name"
  src=$deps/src/$name
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get "${apt_opts[@]}" source -qq "$name" >/dev/null)
  tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  for p in "$root"/cmake/windows/"$name"-*.patch; do
    [ -e "$p" ] || continue
    patch -d "$tree" -p1 --forward --batch --silent <"$p" || { echo "$p no longer applies to $name" >&2; exit 1; }
  done
  cmake -Wno-dev -S "$tree/$subdir" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$src/build.log"
  cmake --build "$src/build" -j "$jobs" >>"$src/build.log" || { tail -n 30 "$src/build.log"; exit 1; }
  cmake --install "$src/build" >>"$src/build.log"
  # JUCE defines JPEG_INTERNALS, which pulls in the library's internal header too.
  [ "$name" = libjpeg-turbo ] && install -m 644 "$tree/jpegint.h" "$prefix/include/"
  touch "$deps/done/$name"
done

echo "Windows dependencies ready in $prefix"
