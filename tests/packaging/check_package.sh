#!/usr/bin/env bash
# Builds the DEB package from a build folder and checks it as a user would
# meet it: what it holds, its control fields, the menu entry and the AppStream
# description as the desktop's validators read them, and the programs run
# from the package unpacked into a scratch root: dialset --version, and the
# menu's launcher, which must work in ~/DialSet.
set -euo pipefail

build=${1:?usage: check_package.sh BUILD_DIR}
app_id=org.dialset.DialSet
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack did not build the package"; exit 1; }
package=$(ls "$scratch"/out/dialset_*.deb)
echo "package: $(basename "$package")"

# What the package holds.
dpkg-deb -c "$package" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/contents"
for path in /usr/bin/dialset /usr/bin/dialset-cli /usr/bin/dialsim \
    /usr/libexec/dialset/dialset-launcher \
    /usr/share/applications/$app_id.desktop \
    /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/man/man1/dialset.1.gz /usr/share/man/man1/dialset-cli.1.gz \
    /usr/share/man/man1/dialsim.1.gz \
    /usr/share/doc/dialset/copyright /usr/share/dialset/dialset-history.sql; do
  grep -qxF "$path" "$scratch/contents" || fail "the package lacks $path"
done

# Its control fields: the section and the libraries the programs need.
[ "$(dpkg-deb -f "$package" Section)" = electronics ] || fail "section is not electronics"
[ "$(dpkg-deb -f "$package" Version)" = 24.2 ] || fail "version is not 24.2"
depends=$(dpkg-deb -f "$package" Depends)
echo "depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6svg6; do
  [[ ", $depends" == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed"
done

root="$scratch/root"
dpkg -x "$package" "$root"

# A program that keeps its history through Qt SQL needs the SQLite driver,
# a plugin no binary links.
if objdump -p "$root/usr/bin/dialset" | grep -q 'NEEDED.*libQt6Sql'; then
  [[ ", $depends," == *", libqt6sql6-sqlite,"* ]] || fail "Depends lacks libqt6sql6-sqlite"
fi

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate --no-net"
grep -qx "Exec=/usr/libexec/dialset/dialset-launcher" \
  "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry does not start the launcher"

# The manual pages as man reads them: no warnings from the formatter.
for page in dialset dialset-cli dialsim; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

# The manual pages and the AppStream release name the package's own version.
package_version=$(dpkg-deb -f "$package" Version)
for page in dialset dialset-cli dialsim; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | head -1 | grep -qF "\"DialSet $package_version\"" ||
    fail "man $page does not name DialSet $package_version"
done
grep -qF "<release version=\"$package_version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream release is not $package_version"

# The programs from the unpacked package.
version=$("$root/usr/bin/dialset" --version) || fail "dialset --version ended with $?"
[ "$version" = "DialSet 24.2" ] || fail "dialset --version printed \"$version\""
"$root/usr/bin/dialsim" --help >/dev/null || fail "dialsim --help ended with $?"
"$root/usr/bin/dialset-cli" --help >/dev/null || fail "dialset-cli --help ended with $?"

# The menu's launcher in a home without DialSet: it makes ~/DialSet and the
# program works there (start-up writes "CommPort"), not in the folder it was
# started from. The probe ends the program once its window is painted.
home="$scratch/home"
mkdir -p "$home" "$scratch/elsewhere"
(cd "$scratch/elsewhere" &&
  HOME="$home" QT_QPA_PLATFORM=offscreen DIALSET_FIRST_PAINT_PROBE=1 \
    timeout 120 "$root/usr/libexec/dialset/dialset-launcher" >"$scratch/launch.out" \
      2>"$scratch/launch.err") || {
  status=$?
  cat "$scratch/launch.err"
  fail "the launcher ended with $status"
}
grep -q '^first-paint ' "$scratch/launch.out" || fail "the launcher opened no window"
[ -f "$home/DialSet/CommPort" ] || fail "the program did not work in ~/DialSet"
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "the program wrote in the folder it was started from"
# Private by default: the folder is the user's alone and so is what the program writes there.
[ "$(stat -c %a "$home/DialSet")" = 700 ] || fail "~/DialSet is $(stat -c %a "$home/DialSet"), not 700"
[ "$(stat -c %a "$home/DialSet/CommPort")" = 600 ] ||
  fail "CommPort is $(stat -c %a "$home/DialSet/CommPort"), not 600"
# A folder that an earlier version left open to all is closed.
chmod 755 "$home/DialSet"
(cd "$scratch/elsewhere" &&
  HOME="$home" QT_QPA_PLATFORM=offscreen DIALSET_FIRST_PAINT_PROBE=1 \
    timeout 120 "$root/usr/libexec/dialset/dialset-launcher" >/dev/null 2>&1) ||
  fail "the launcher ended with $? in an existing folder"
[ "$(stat -c %a "$home/DialSet")" = 700 ] || fail "an open ~/DialSet stayed $(stat -c %a "$home/DialSet")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the package failed"
  exit 1
fi
echo "the package passed every check"
