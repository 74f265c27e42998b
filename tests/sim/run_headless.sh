#!/usr/bin/env bash
# scripts/run without a screen: the simulator comes up with its link and the window process
# runs; when the window process ends, the simulator stops and its link is gone.
# Arguments: the source tree and a build tree that holds orvik-util and orvik-sim.
set -uo pipefail
root=$1
export ORVIK_BUILD_DIR=$2 QT_QPA_PLATFORM=offscreen
out=$(mktemp)
# The window's settings of this run go to a folder of its own, not the user's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -f "$out"; rm -rf "$XDG_CONFIG_HOME"' EXIT

"$root/scripts/run" >"$out" 2>&1 </dev/null &
run_pid=$!

fail() {
    echo "FAIL: $*"
    cat "$out"
    kill "$run_pid" 2>/dev/null
    exit 1
}
# Polls a condition for up to 20 s.
wait_for() {
    for _ in $(seq 200); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

wait_for 'grep -q "^Simulated bus: " "$out"' || fail "no simulated bus announced"
link=$(sed -n 's/^Simulated bus: \([^ ]*\).*/\1/p' "$out")
[ -L "$link" ] && [ -c "$(readlink "$link")" ] || fail "link $link is not a terminal"
sim_pid=$(pgrep -f -- "--link $link") || fail "orvik-sim is not running"
wait_for 'util_pid=$(pgrep -f -- "--port COM1=$link")' || fail "orvik-util is not running"

# A session's end closes the window as the operator would, once the program handles it.
catches_term() {
    local mask
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$util_pid/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
wait_for catches_term || fail "orvik-util does not handle SIGTERM"
kill -TERM "$util_pid"
wait "$run_pid"
status=$?
[ "$status" -eq 0 ] || fail "run ended with $status, not with the window's clean close"
kill -0 "$sim_pid" 2>/dev/null && fail "orvik-sim still running"
[ -L "$link" ] || [ -e "$link" ] && fail "link $link left behind"
[ -d "$(dirname "$link")" ] && fail "temporary directory left behind"
echo "PASS: simulator and link gone with the window"
