#!/usr/bin/env bash
# Proves that the compiler's layer check fails: plants an upward include and a bare name in a
# small library, one at a time, and expects each to be reported.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/low" "$tree/high"
echo '#include "low/Base.h"' >"$tree/high/Top.h"
touch "$tree/low/Base.h"
bash "$check" "$tree" low high >/dev/null || { echo "a clean library was refused"; exit 1; }

expect() {
    local file=$1 line=$2 words=$3 output
    echo "$line" >"$tree/$file"
    output=$(bash "$check" "$tree" low high) && { echo "not refused: $line in $file"; exit 1; }
    grep -q "$words" <<<"$output" || { echo "refused without \"$words\": $output"; exit 1; }
    rm "$tree/$file"
}
expect low/Planted.h '#include "high/Top.h"' 'of the higher layer'
expect low/Planted.cpp '#include "Base.h"' 'names no layer'
echo "every planted include was refused"
