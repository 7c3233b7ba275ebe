#!/usr/bin/env bash
# Fails when a file of the compiler library includes a header of a higher layer, or names a
# header of the library without its folder. Arguments: the library's folder, then its layers
# from the lowest up.
set -u
root=$1
shift
layers=("$@")
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
failures=0
for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    for file in "$root/$layer"/*; do
        [ -f "$file" ] || continue
        while IFS=: read -r line target; do
            folder=${target%%/*}
            if [ "$folder" = "$target" ]; then
                # An unqualified name is a header of the same folder only when none exists there.
                [ -f "$root/$layer/$target" ] || continue
                echo "$file:$line: \"$target\" names no layer"
                failures=$((failures + 1))
                continue
            fi
            theirs=$(rank "$folder")
            [ "$theirs" -lt 0 ] && continue
            if [ "$theirs" -gt "$own" ]; then
                echo "$file:$line: $layer includes \"$target\" of the higher layer $folder"
                failures=$((failures + 1))
            fi
        done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
                     sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
    done
done
[ "${#layers[@]}" -gt 0 ] || { echo "no layers given"; exit 2; }
if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) break the layers: ${layers[*]}"
    exit 1
fi
echo "layers hold: ${layers[*]}"
