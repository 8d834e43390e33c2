#!/usr/bin/env bash
# Installs the Debian packages DialSet needs, only when one is missing.
# Quick and silent when everything is already there.
set -euo pipefail

# libqt6svg6 draws the scalable icon; dpkg-dev and file let CPack find the
# package's library dependencies; desktop-file-utils and appstream check the
# menu entry and the AppStream description of the package; man-db and
# bsdextrautils (col) read the manual pages; libqt6sql6-sqlite keeps the
# history of every unit; poppler-utils reads the report's PDF in its test;
# libsqlite3-dev lets the history guard its own connection (no views or
# triggers, a deadline on every statement); python3 reads the CSV export back
# in its test; dbus-x11 (dbus-launch), at-spi2-core (the accessibility bus),
# python3-pyatspi and gir1.2-atspi-2.0 let the window's tests on Xvfb read it
# as a screen reader does; libqt6sql6-psql lets the history reach the team's
# PostgreSQL server, and postgresql gives the tests a server of their own
# (initdb and pg_ctl, under /usr/lib/postgresql/<version>/bin).
packages=(qt6-base-dev qt6-serialport-dev libgtest-dev cmake g++ make xvfb xauth
          libqt6svg6 dpkg-dev file desktop-file-utils appstream man-db bsdextrautils
          libqt6sql6-sqlite poppler-utils libsqlite3-dev python3 dbus-x11 at-spi2-core
          python3-pyatspi gir1.2-atspi-2.0 libqt6sql6-psql postgresql)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
