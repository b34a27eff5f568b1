#!/usr/bin/env bash
# Installs the report pages' chart and table-sorting scripts from the npm registry with
# the pinned lockfile (no install scripts run) and gathers the six report assets into
# one folder: ChartNew.js, master.css, sorttable.js, format.js, shapesInChart.js and
# no_data.png. Usage: install-assets.sh <source folder> <work folder> <assets folder>
set -euo pipefail
src="$1"; work="$2"; out="$3"
mkdir -p "$work" "$out"
cp "$src/package.json" "$src/package-lock.json" "$work/"
(cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
modules="$work/node_modules"
cp "$modules/chartnew.js/ChartNew.js" "$out/ChartNew.js"
cp "$modules/chartnew.js/Add-ins/format.js" "$out/format.js"
cp "$modules/chartnew.js/Add-ins/shapesInChart.js" "$out/shapesInChart.js"
cp "$modules/sorttable/sorttable.js" "$out/sorttable.js"
cp "$src/master.css" "$src/no_data.png" "$out/"
