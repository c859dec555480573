#!/bin/sh
# Runs a command on the X server in DISPLAY with a window manager (openbox)
# framing its windows, as a user's desktop does; without openbox the command
# runs alone (and the tests do not wait for a frame).
if command -v openbox >/dev/null 2>&1; then
  ready=$(mktemp -u "${TMPDIR:-/tmp}/tarvo-wm-XXXXXX")
  openbox --sm-disable --config-file /dev/null --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  # Start the command only once the manager has taken the screen.
  i=0
  while [ ! -e "$ready" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  # The tests that check a frame wait for one only where a manager runs.
  if [ -e "$ready" ]; then export TARVO_WINDOW_MANAGER=openbox; fi
  rm -f "$ready"
fi
"$@"
rc=$?
if [ -n "${wm:-}" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
exit $rc
