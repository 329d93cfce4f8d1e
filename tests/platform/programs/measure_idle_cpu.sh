#!/bin/bash
# Idle CPU of the window backend: run the probe (waiting in a KeyPressed /
# mouse-status loop) under Xvfb and count its CPU time over 10 seconds.
#   xvfb-run -a tests/platform/programs/measure_idle_cpu.sh build/tests/platform/script_probe
set -eu
probe=$1
unset VERBORA_SCRIPT
"$probe" 2>/dev/null &
pid=$!
sleep 2
before=$(cut -d" " -f1 /proc/$pid/schedstat)
sleep 10
after=$(cut -d" " -f1 /proc/$pid/schedstat)
kill $pid
wait $pid || true
echo "idle CPU: $(echo "scale=3; ($after - $before) / 100000000" | bc)% of one core"
