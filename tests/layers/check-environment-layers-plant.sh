#!/usr/bin/env bash
# Proves that the layer check fails: in a small tree with a folder for every layer, plants one at a
# time an include of each layer from the layer below it, each compiler layer reached without its
# folder, a bare name, each main-window room reaching a later one, and folders of sources that no
# layer names, and expects each to be reported.
# Arguments: the check, then the compiler library's layers.
set -u
check=$1
shift
compilerLayers=("$@")
source "$(dirname "$check")/environment-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for layer in "${layers[@]}"; do
    for folder in $layer; do
        mkdir -p "$tree/$folder"
    done
done
for room in "${rooms[@]}"; do
    mkdir -p "$tree/mainwindow/$room"
done
for layer in "${compilerLayers[@]}"; do
    mkdir -p "$tree/compiler/$layer"
    touch "$tree/compiler/$layer/Low.h"
done
echo '#include "platform/Low.h"' >"$tree/editor/Middle.h"
echo '#include "editor/Middle.h"' >"$tree/mainwindow/High.h"
echo '#include "compiler/driver/Low.h"' >"$tree/editor/Uses.h"
echo '#include "mainwindow/High.h"' >"$tree/mainwindow/editing/Early.h"
touch "$tree/platform/Low.h"
bash "$check" "$tree" "${compilerLayers[@]}" >/dev/null || { echo "a clean tree was refused"; exit 1; }

expect() {
    local file=$1 line=$2 words=$3 output
    mkdir -p "$(dirname "$tree/$file")"
    echo "$line" >"$tree/$file"
    output=$(bash "$check" "$tree" "${compilerLayers[@]}") && { echo "not refused: $line in $file"; exit 1; }
    grep -qF "$words" <<<"$output" || { echo "refused without \"$words\": $output"; exit 1; }
    rm "$tree/$file"
}
for i in $(seq 1 $((${#layers[@]} - 1))); do
    below=${layers[$((i - 1))]%% *}
    for folder in ${layers[$i]}; do
        expect "$below/Planted.cpp" "#include \"$folder/Planted.h\"" 'of a higher layer'
    done
done
for layer in "${compilerLayers[@]}"; do
    expect editor/Planted.cpp "#include \"$layer/Low.h\"" 'without "compiler/"'
done
expect mainwindow/Planted.cpp '#include "Middle.h"' 'names no folder'
for i in $(seq 1 $((${#rooms[@]} - 1))); do
    expect "mainwindow/${rooms[$((i - 1))]}/Planted.cpp" "#include \"mainwindow/${rooms[$i]}/Planted.h\"" \
        'room of a later subsystem'
done
expect unnamed/Planted.cpp '' 'unnamed/ holds sources but belongs to no layer'
expect compiler/unnamed/Planted.h '' 'compiler/unnamed/ holds sources but is no compiler layer'
echo "every planted include was refused"
