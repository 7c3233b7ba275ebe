#!/usr/bin/env bash
# The installation scripts wait, within a bound, for another installation that holds the
# package manager's lock, and fail at once on any other failure. A stand-in for apt-get first
# on the PATH answers as apt-get does while the lock is held; it records every call.
set -uo pipefail
tools=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-lock-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# Behaviour of the stand-in: "locked N" refuses the first N calls for the lock, "missing"
# fails as for an unknown package.
cat >"$work/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
calls=$(( $(cat "$STANDIN_DIR/calls" 2>/dev/null || echo 0) + 1 ))
echo "$calls" >"$STANDIN_DIR/calls"
echo "$*" >>"$STANDIN_DIR/arguments"
read -r mode count <"$STANDIN_DIR/mode"
if [ "$mode" = locked ] && [ "$calls" -le "$count" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
fi
if [ "$mode" = missing ]; then
    echo "E: Unable to locate package orvan-no-such-package" >&2
    exit 100
fi
exit 0
STANDIN
chmod +x "$work/bin/apt-get"
export STANDIN_DIR=$work PATH="$work/bin:$PATH" ORVAN_APT_LOCK_POLL=0.1

failures=0
check() { # description, condition...
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}
run() { # mode, bound, command...
    echo "$1" >"$work/mode"
    rm -f "$work/calls" "$work/arguments"
    local bound=$2
    shift 2
    ORVAN_APT_LOCK_WAIT=$bound "$@" >"$work/out" 2>&1
    status=$?
    calls=$(cat "$work/calls" 2>/dev/null || echo 0)
}

# A package that is missing is installed after the lock comes free: update and install each
# wait their turn.
run "locked 3" 60 "$tools/install-packages" orvan-no-such-package
check "install-packages waits for the lock and succeeds" test "$status" -eq 0
check "install-packages asked again while the lock was held (calls: $calls)" test "$calls" -eq 5
check "the install names the package" grep -q "install .*orvan-no-such-package" "$work/arguments"
check "apt-get waits for the database lock itself" grep -q "DPkg::Lock::Timeout=" "$work/arguments"

# A lock that stays held ends the wait at its bound with a message that says why.
started=$SECONDS
run "locked 1000000" 2 "$tools/apt-get-waiting" install -y orvan-no-such-package
check "a lock held for ever fails" test "$status" -ne 0
check "the wait ends near its bound (took $((SECONDS - started)) s)" test $((SECONDS - started)) -lt 30
check "the failure says that the lock was held" grep -q "held the package manager's lock" "$work/out"

# Any other failure ends at once, with apt-get's own message.
run "missing" 60 "$tools/apt-get-waiting" install -y orvan-no-such-package
check "another failure fails" test "$status" -eq 100
check "another failure is not retried (calls: $calls)" test "$calls" -eq 1
check "apt-get's message reaches the user" grep -q "Unable to locate package" "$work/out"

[ "$failures" -eq 0 ]
