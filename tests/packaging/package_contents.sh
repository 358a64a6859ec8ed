#!/bin/bash
# The Debian package unpacks into a root that holds exactly the expected files,
# its programs run from there, its desktop files validate, its control data
# names the dependencies and the udev reload.
#   package_contents.sh PACKAGE_DIR EXPECTED_FILES VERSION
set -u
dir=$1 expected=$2 version=$3
shopt -s nullglob
debs=("$dir"/karvo_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "want one karvo_${version}_*.deb in $dir, found: ${debs[*]:-none}"; exit 1; }
deb=${debs[0]}
root=$(mktemp -d) && trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/fs" && dpkg-deb -e "$deb" "$root/control" || exit 1
fail=0
bad() { echo "$*"; fail=1; }

# Files: the list, nothing missing, nothing extra.
(cd "$root/fs" && find . ! -type d | sed 's|^\./|/|' | sort) > "$root/files"
grep -vE '^\s*(#|$)' "$expected" | sort > "$root/wanted"
diff -u "$root/wanted" "$root/files" > "$root/diff" || { bad "file list differs (- wanted, + in package):"; grep '^[-+]/' "$root/diff"; }

# The programs run from the unpacked tree, without a display.
export QT_QPA_PLATFORM=offscreen
out=$("$root/fs/usr/bin/vorlx" --help) || bad "vorlx --help failed"
grep -q '^usage: vorlx' <<< "$out" || bad "vorlx --help: $out"
[ "$("$root/fs/usr/bin/vorlx" --version)" = "vorlx $version" ] || bad "vorlx --version is not $version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/fs/usr/bin/karvo" --version)" = "karvo $version" ] ||
  bad "karvo --version is not $version"
for f in "$root"/fs/usr/bin/*; do
  file -b "$f" | grep -q 'not stripped' && bad "$f is not stripped"
done

# Desktop files as installed.
desktop-file-validate "$root/fs/usr/share/applications/com.ostrelapps.Karvo.desktop" || bad "desktop entry"
appstreamcli validate --no-net "$root/fs/usr/share/metainfo/com.ostrelapps.Karvo.metainfo.xml" >/dev/null ||
  bad "metainfo"

# Record files are a type of their own that the desktop entry opens (double-click in a file
# manager): the shared-mime-info database built from the package knows the type by its
# extension, and the entry names the type and takes the files.
entry="$root/fs/usr/share/applications/com.ostrelapps.Karvo.desktop"
grep -qx 'MimeType=application/x-vorlx;' "$entry" || bad "desktop entry names no MimeType=application/x-vorlx;"
grep -qE '^Exec=karvo .*%F' "$entry" || bad "desktop entry's Exec takes no %F"
mkdir -p "$root/mime/packages"
cp "$root/fs/usr/share/mime/packages/com.ostrelapps.Karvo.xml" "$root/mime/packages/" 2>/dev/null ||
  bad "no shared-mime-info file"
if update-mime-database "$root/mime" > "$root/mime.log" 2>&1; then
  grep -q 'application/x-vorlx:\*\.vorlx' "$root/mime/globs" || bad "the MIME database has no glob *.vorlx: $(cat "$root/mime/globs")"
  grep -q 'Borehole camera record file' "$root/mime/application/x-vorlx.xml" 2>/dev/null || bad "the MIME type has no comment"
else
  bad "update-mime-database: $(cat "$root/mime.log")"
fi

# Control data: libraries found from the binaries, fonts, X11 plugin; udev reloaded.
depends=$(sed -n 's/^Depends: //p' "$root/control/control")
for want in libc6 libqt6widgets6 libusb-1.0-0 libjpeg62-turbo libqt6gui6 libxcb-randr0 fonts-noto-cjk fonts-liberation libqt6svg6; do
  grep -qE "(^|, )$want( |,|$)" <<< "$depends" || bad "Depends lacks $want: $depends"
done
grep -q 'udevadm control --reload-rules' "$root/control/postinst" 2>/dev/null || bad "postinst does not reload udev"
[ "$(stat -c %a "$root/control/postinst")" = 755 ] || bad "postinst is not 755"
[ $fail = 0 ] && echo "$deb: contents as expected"
exit $fail
