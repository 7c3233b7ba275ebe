#!/usr/bin/env bash
# Fails when a source of the environment includes a header of a higher layer, names a header of
# the tree without its folder, or reaches the compiler library without "compiler/" in front.
# Inside the main window, a room includes rooms of its own or an earlier subsystem only; later
# ones it reaches through the window itself (the folder's own files).
# The compiler library's includes of its own layers are left to its own check. A folder holding
# sources that no layer names is refused, so that none escapes the check.
# Arguments: the tree's root, then the compiler library's layers (its folders below compiler/).
set -u
shopt -s nullglob
root=$1
shift
[ $# -gt 0 ] || { echo "no compiler layers given"; exit 2; }
compilerLayers=" $* "
source "$(dirname "$0")/environment-layers.sh"

# Sets `ranked` to the layer of a path below the root: that of the longest folder listed that
# holds it; -1 for none.
rank() {
    local path=$1 best=-1 bestLength=0 i folder
    for i in "${!layers[@]}"; do
        for folder in ${layers[$i]}; do
            case "$path/" in
            "$folder"/*)
                if [ ${#folder} -gt "$bestLength" ]; then
                    best=$i
                    bestLength=${#folder}
                fi
                ;;
            esac
        done
    done
    ranked=$best
}

# Sets `roomRanked` to the place of a path's main-window room in `rooms`; -1 outside the rooms.
roomRank() {
    local path=$1 i
    roomRanked=-1
    for i in "${!rooms[@]}"; do
        case "$path" in
        mainwindow/"${rooms[$i]}"/*) roomRanked=$i ;;
        esac
    done
}

declare -A headers
while IFS= read -r name; do
    headers[$name]=1
done < <(find "$root" \( -path "$root/tests" -o -path "$root/build*" -o -path "$root/.git" \) -prune -o -name '*.h' -printf '%f\n')

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

holdsSources() {
    [ -n "$(find "$1" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]
}

for folder in "$root"/*/; do
    folder=${folder%/}
    name=${folder#"$root"/}
    case "$name" in tests | bench | build*) continue ;; esac
    rank "$name"
    [ "$ranked" -ge 0 ] || ! holdsSources "$folder" || fail "$name/ holds sources but belongs to no layer"
done
for folder in "$root"/compiler/*/; do
    folder=${folder%/}
    name=${folder##*/}
    case "$compilerLayers" in *" $name "*) continue ;; esac
    holdsSources "$folder" && fail "compiler/$name/ holds sources but is no compiler layer"
done

while IFS=: read -r relative line target; do
    rank "$relative"
    own=$ranked
    [ "$own" -ge 0 ] || continue
    if [ "$own" -eq 1 ]; then
        # The compiler's own check guards its inside; here only its reach outwards is checked.
        case "$compilerLayers" in *" ${target%%/*} "*) continue ;; esac
        [ "${target%%/*}" = "$target" ] && continue
    fi
    if [ "${target%%/*}" = "$target" ]; then
        [ -n "${headers[$target]:-}" ] && fail "$relative:$line: \"$target\" names no folder"
        continue
    fi
    case "$compilerLayers" in
    *" ${target%%/*} "*)
        fail "$relative:$line: \"$target\" reaches the compiler library without \"compiler/\""
        continue
        ;;
    esac
    rank "$target"
    if [ "$ranked" -gt "$own" ]; then
        fail "$relative:$line: \"$target\" is a header of a higher layer"
        continue
    fi
    roomRank "$relative"
    ownRoom=$roomRanked
    roomRank "$target"
    if [ "$ownRoom" -ge 0 ] && [ "$roomRanked" -gt "$ownRoom" ]; then
        fail "$relative:$line: \"$target\" is a room of a later subsystem"
    fi
done < <(cd "$root" && grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' --include='*.cpp' --include='*.h' \
    --exclude-dir=tests --exclude-dir=bench --exclude-dir='build*' --exclude-dir=.git . |
    sed -E 's#^\./##; s/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) or folder(s) break the environment's layers"
    exit 1
fi
echo "the environment's layers hold"
