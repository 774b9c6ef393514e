#!/usr/bin/env bash
# demo-trace-window.sh PREFIX BIN DEMO REPORT GO SETUP   (used by scripts/demo.sh, under Xvfb)
# Runs SETUP -show through the UI robot (BIN/ui_robot.exe) in the Wine prefix PREFIX. When the
# robot has read the first box and painted the launcher's windows it writes DEMO/report.txt.open;
# then the screen is saved to DEMO/trace-window.png and GO is made, which lets the robot answer.
# REPORT, GO and SETUP are Windows paths. Every wait is bounded.
set -euo pipefail
prefix=$1 bin=$2 demo=$3 report=$4 go=$5 setup=$6
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine64 "$bin/ui_robot.exe" "$report" "$go" "$setup" -show &
robot=$!
for _ in $(seq 1 600); do
  [[ -f $demo/report.txt.open ]] && break
  sleep 0.1
done
import -window root "$demo/trace-window.png"
touch "$demo/go"
wait "$robot"
/usr/lib/wine/wineserver -w
