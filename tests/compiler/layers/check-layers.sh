#!/usr/bin/env bash
# Fails when a file of the compiler library includes a header of a higher layer, or names a
# header of the library without its folder. Arguments: the library's folder, then its layers
# from the lowest up.
set -u
root=$1
shift
layers=("$@")
[ "${#layers[@]}" -gt 0 ] || { echo "no layers given"; exit 2; }
declare -A rankOf
for i in "${!layers[@]}"; do
    rankOf[${layers[$i]}]=$i
done
failures=0
while IFS=: read -r file line target; do
    layer=${file%%/*}
    own=${rankOf[$layer]:--1}
    [ "$own" -ge 0 ] || continue
    folder=${target%%/*}
    if [ "$folder" = "$target" ]; then
        # An unqualified name is a header of the same folder only when none exists there.
        [ -f "$root/$layer/$target" ] || continue
        echo "$root/$file:$line: \"$target\" names no layer"
        failures=$((failures + 1))
        continue
    fi
    theirs=${rankOf[$folder]:--1}
    if [ "$theirs" -gt "$own" ]; then
        echo "$root/$file:$line: $layer includes \"$target\" of the higher layer $folder"
        failures=$((failures + 1))
    fi
done < <(cd "$root" && for layer in "${layers[@]}"; do
    grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$layer"/* /dev/null
done |
    sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')
if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) break the layers: ${layers[*]}"
    exit 1
fi
echo "layers hold: ${layers[*]}"
