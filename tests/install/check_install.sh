#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop needs there: both
# programs, a desktop entry that desktop-file-validate accepts, and the icon in every size.
#   check_install.sh BUILD_DIR CARTRIDGE
set -u
build=$1
cartridge=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; echo "FAIL: cmake --install"; exit 1; }

for program in tenbrook tenbrook-headless; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  missing=$(ldd "$prefix/bin/$program" 2>/dev/null | grep 'not found')
  [ -z "$missing" ] || fail "bin/$program lacks libraries: $missing"
done
# The installed runner runs a cartridge.
out=$("$prefix/bin/tenbrook-headless" "$cartridge" --frames 5 2>&1) || fail "installed tenbrook-headless failed: $out"
case $out in *"frames=5 status="*) ;; *) fail "installed tenbrook-headless printed: $out" ;; esac
# The installed player answers without a display.
out=$(env -u DISPLAY QT_QPA_PLATFORM= "$prefix/bin/tenbrook" --version 2>&1) || fail "installed tenbrook --version failed: $out"
case $out in "tenbrook "*) ;; *) fail "installed tenbrook --version printed: $out" ;; esac

entry=$prefix/share/applications/tenbrook.desktop
if [ -f "$entry" ]; then
  command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (desktop-file-utils)"
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate warns: $report"
  grep -qx 'Exec=tenbrook %f' "$entry" || fail "the entry does not start tenbrook"
  grep -qx 'MimeType=application/x-atari-2600-rom;' "$entry" || fail "the entry declares no cartridge MIME type"
  icon=$(sed -n 's/^Icon=//p' "$entry")
else
  fail "share/applications/tenbrook.desktop is not installed"
  icon=tenbrook
fi

# The .a26 glob for MIME databases without the type, and the files a Debian package carries.
mime=$prefix/share/mime/packages/tenbrook.xml
grep -q '<glob pattern="\*\.a26"/>' "$mime" 2>/dev/null || fail "share/mime/packages/tenbrook.xml lacks the .a26 glob"
grep -q 'type="application/x-atari-2600-rom"' "$mime" 2>/dev/null || fail "share/mime/packages/tenbrook.xml lacks the type"
for doc in doc/tenbrook/copyright doc/tenbrook/changelog.gz man/man6/tenbrook.6.gz man/man6/tenbrook-headless.6.gz; do
  [ -f "$prefix/share/$doc" ] || fail "share/$doc is not installed"
done

for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
  if [ ! -f "$png" ]; then fail "icon ${size}x$size is not installed"; continue; fi
  got=$(identify -format '%wx%h' "$png" 2>&1) || { fail "icon ${size}x$size is no picture: $got"; continue; }
  [ "$got" = "${size}x$size" ] || fail "icon ${size}x$size is $got"
done
# The emblem, not an empty picture: a yellow stripe in the middle, the dark blue ground in the corner.
colours=$(convert "$prefix/share/icons/hicolor/32x32/apps/$icon.png" -alpha off -depth 8 \
  -format '%[hex:p{16,12}] %[hex:p{0,0}]' info: 2>&1)
[ "$colours" = "F0D830 000048" ] || fail "the 32x32 icon is not the emblem: $colours"

[ "$status" = 0 ] && echo "install check passed"
exit "$status"
