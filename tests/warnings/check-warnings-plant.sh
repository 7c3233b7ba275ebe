#!/usr/bin/env bash
# Proves that the project's warnings reach its targets: builds the planted target and expects
# each planted warning reported, and the build refused when warnings are errors (1), as the
# test command builds, or done when they are not (0).
# Arguments: cmake, the build folder, the planted target, 1 or 0, the target's object files.
set -u
cmake=$1 build=$2 target=$3 asErrors=$4
shift 4
# Built without errors, the target would be up to date on the next run and report nothing.
rm -f "$@"
output=$("$cmake" --build "$build" --target "$target" 2>&1)
status=$?
for warning in unused-variable unused-parameter; do
    grep -qE "W(error=)?$warning\]" <<<"$output" || { echo "no $warning reported: $output"; exit 1; }
done
if [ "$asErrors" = 1 ] && [ "$status" -eq 0 ]; then
    echo "the planted warnings did not fail the build: $output"
    exit 1
fi
if [ "$asErrors" = 0 ] && [ "$status" -ne 0 ]; then
    echo "the planted warnings failed the build though they are no errors: $output"
    exit 1
fi
echo "the planted warnings were reported$([ "$asErrors" = 1 ] && echo " and refused")"
