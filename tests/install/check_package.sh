#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack and checks it as Debian would: the files a
# package must carry (copyright, changelog, manual pages) and no lintian error or warning.
#   check_package.sh BUILD_DIR
set -u
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cpack --config "$build/CPackConfig.cmake" -B "$out" -G DEB >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$out/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }

contents=$(dpkg-deb -c "$deb")
for file in usr/bin/tenbrook usr/bin/tenbrook-headless usr/share/applications/tenbrook.desktop \
            usr/share/mime/packages/tenbrook.xml usr/share/doc/tenbrook/copyright \
            usr/share/doc/tenbrook/changelog.gz usr/share/man/man6/tenbrook.6.gz \
            usr/share/man/man6/tenbrook-headless.6.gz usr/share/icons/hicolor/48x48/apps/tenbrook.png; do
  grep -q " \./$file\$" <<<"$contents" || fail "the package lacks /$file"
done

command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (./test.sh installs it)"; exit 1; }
# As root lintian says so on stderr; that line is no finding.
report=$(lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1) || fail "lintian: $report"
report=$(grep -v 'running with root privileges' <<<"$report")
[ -z "$report" ] || fail "lintian reports: $report"

[ "$status" = 0 ] && echo "package check passed: $(basename "$deb")"
exit "$status"
