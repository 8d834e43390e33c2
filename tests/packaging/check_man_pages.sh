#!/usr/bin/env bash
# The manual pages keep up with the programs: every option that
# `dialset --help`, `dialset-cli --help` and `dialsim --help` name, every
# file they name in double
# quotes, and every fault of dialsim, appears in the program's manual page as
# man shows it.
set -euo pipefail

packaging=${1:?usage: check_man_pages.sh PACKAGING_DIR DIALSET DIALSIM DIALSET_CLI}
dialset=${2:?}
dialsim=${3:?}
dialset_cli=${4:?}
status=0

check() {  # program, its help text
  local page
  page=$(MANWIDTH=200 man -l "$packaging/$1.1" 2>/dev/null | col -b)
  local names
  # Options, files in double quotes, and in dialsim's help the faults: a
  # name in the options' column with two blanks or more before its
  # description.
  names=$( (grep -oE -- '--[a-z-]+' <<<"$2"
    { grep -oE '"[A-Za-z0-9_.-]+"' <<<"$2" || true; } | tr -d '"'
    sed -nE 's/^ {20}([a-z-]+)(\[:K\])? {2,}.*/\1/p' <<<"$2") | sort -u)
  [ -n "$names" ] || { echo "no option found in $1 --help"; status=1; }
  for name in $names; do
    grep -qF -- "$name" <<<"$page" || { echo "man $1 does not name $name"; status=1; }
  done
}

check dialset "$("$dialset" --help)"
check dialsim "$("$dialsim" --help)"
check dialset-cli "$("$dialset_cli" --help)"
exit $status
