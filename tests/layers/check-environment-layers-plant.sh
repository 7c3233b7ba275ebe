#!/usr/bin/env bash
# Proves that the layer check fails: plants an upward include, a bare name, a compiler header
# reached without its folder and a main-window room reaching a later one in a small tree, one at a
# time, and expects each to be reported.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/editor" "$tree/mainwindow/editing" "$tree/mainwindow/debug" "$tree/compiler/driver"
echo '#include "platform/Low.h"' >"$tree/editor/Middle.h"
echo '#include "editor/Middle.h"' >"$tree/mainwindow/High.h"
echo '#include "compiler/driver/Job.h"' >"$tree/editor/Uses.h"
echo '#include "mainwindow/High.h"' >"$tree/mainwindow/editing/Early.h"
echo '#include "mainwindow/editing/Early.h"' >"$tree/mainwindow/debug/Late.h"
touch "$tree/platform/Low.h" "$tree/compiler/driver/Job.h"
bash "$check" "$tree" >/dev/null || { echo "a clean tree was refused"; exit 1; }

expect() {
    local file=$1 line=$2 words=$3 output
    echo "$line" >"$tree/$file"
    output=$(bash "$check" "$tree") && { echo "not refused: $line in $file"; exit 1; }
    grep -q "$words" <<<"$output" || { echo "refused without \"$words\": $output"; exit 1; }
    rm "$tree/$file"
}
expect platform/Planted.h '#include "editor/Middle.h"' 'of a higher layer'
expect editor/Planted.cpp '#include "mainwindow/High.h"' 'of a higher layer'
expect mainwindow/Planted.cpp '#include "Middle.h"' 'names no folder'
expect editor/Planted.cpp '#include "driver/Job.h"' 'without "compiler/"'
expect mainwindow/editing/Planted.cpp '#include "mainwindow/debug/Late.h"' 'room of a later subsystem'
echo "every planted include was refused"
