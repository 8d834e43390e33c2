#!/usr/bin/env bash
# The folders of src/ form layers, and a folder includes only from the
# folders below it:  model <- seams <- link <- commands <- window, palettes, history <- plan <- app
# (indicators, the indicators' choreography without widgets, stands on the
# seams alone, below the window)
# (teamsync, the team's server, stands on the history, below cli and app;
# historyreport, a STORE's report and every PDF, stands on the history, and
# historywindow, the history's windows, on the report, beside the plan)
# (the console program cli stands beside the window and uses the palettes and
# the history: it never reaches the window; wardreport, the ward report's PDF
# and CSV, stands on the plan, below both the plan's panel and cli).
# Prints every include that runs against the layers and fails on any.
set -euo pipefail

src=${1:?usage: check_layers.sh SRC_DIR}

# Each folder and the folders it may include from (itself included).
declare -A allowed=(
  [model]="model"
  [seams]="model seams"
  [link]="model seams link"
  [commands]="model seams link commands"
  [indicators]="model seams indicators"
  [palettes]="model seams palettes"
  [window]="model seams link indicators window"
  [history]="model seams link history"
  [historyreport]="model seams link commands history historyreport"
  [historywindow]="model seams link commands history historyreport historywindow"
  [plan]="model seams link commands palettes history plan"
  [teamsync]="model seams link commands history teamsync"
  [wardreport]="model seams link commands palettes history historyreport plan wardreport"
  [cli]="model seams link commands palettes history historyreport plan wardreport teamsync cli"
  [planwindow]="model seams link commands palettes indicators window history historyreport historywindow plan wardreport planwindow"
  [app]="model seams link commands palettes indicators window history historyreport historywindow plan wardreport planwindow teamsync app"
)

# Headers a folder may not include although their folder is below it: the
# link reports what happens and shows nothing, so the screen seam is none of
# its business.
declare -A forbidden=(
  [link]="seams/screen.h"
)

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "src/$folder has no place in the layers: add it to $0"
    status=1
    continue
  fi
  # Every quoted include that names one of src/'s folders.
  while IFS=: read -r file _ included; do
    target=${included%%/*}
    [[ -d $src/$target ]] || continue
    if [[ " ${forbidden[$folder]:-} " == *" $included "* ]]; then
      echo "${file#"$src"/} includes $included, which src/$folder may not include"
      status=1
      continue
    fi
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "${file#"$src"/} includes $included, against the layers"
      status=1
    fi
  done < <(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$dir" \
             | sed -E 's/^([^:]+):.*"([^"]+)"$/\1:x:\2/')
done

# An empty or wrong folder would pass trivially.
for needed in model link commands window; do
  [[ -d $src/$needed ]] || { echo "no src/$needed in $src"; status=1; }
done
exit $status
