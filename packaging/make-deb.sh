#!/usr/bin/env bash
# Builds the Debian package quillory from a build folder: its install staged under /usr, the
# programs stripped, the manual pages and the changelog compressed, the dependencies worked out
# from the shared libraries the programs link (dpkg-shlibdeps), and prints the package's path.
#
#   packaging/make-deb.sh BUILD_DIR [OUTPUT_DIR]      OUTPUT_DIR defaults to BUILD_DIR
set -euo pipefail

here="$(cd -- "$(dirname -- "$0")" && pwd)"
build="$(cd -- "${1:?usage: make-deb.sh BUILD_DIR [OUTPUT_DIR]}" && pwd)"
output="${2:-$build}"
mkdir -p -- "$output"
output="$(cd -- "$output" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
stage="$work/debian/quillory"

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"

for program in "$stage"/usr/bin/*; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
gzip -9n "$stage"/usr/share/man/man1/*.1
doc="$stage/usr/share/doc/quillory"
install -d "$doc"
install -m 0644 "$here/debian/copyright" "$doc/copyright"
gzip -9n -c "$here/debian/changelog" >"$doc/changelog.gz"

# The provider loads libsqlite3 itself, and the window needs a Qt platform plugin; neither shows
# among the libraries the programs link.
mkdir -p "$work/debian"
printf 'Source: quillory\n\nPackage: quillory\nArchitecture: any\n' >"$work/debian/control"
shlibs="$(cd "$work" && dpkg-shlibdeps -O -edebian/quillory/usr/bin/quillory -edebian/quillory/usr/bin/quillory-dump \
  2> >(grep -v 'should already be installed' >&2))"
depends="${shlibs#shlibs:Depends=}, libsqlite3-0, qt6-qpa-plugins, qt6-image-formats-plugins"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*
install -d "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$here/debian/control.in" >"$stage/DEBIAN/control"

package="$output/quillory_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "$package"
