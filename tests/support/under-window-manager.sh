#!/bin/sh
# Runs a test program on a private X server with a window manager, where
# windows get frames, placement and focus as on a desktop. Without Xvfb or
# openbox the program runs headless and its desktop tests skip themselves.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
  echo "xvfb-run or openbox missing: desktop tests skip" >&2
  exec env QT_QPA_PLATFORM=offscreen "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  # Until the manager has taken the screen (at most 20 s on a loaded machine).
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || [ $tries -ge 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  QT_QPA_PLATFORM=xcb "$@"
  status=$?
  kill $manager 2>/dev/null
  exit $status' under-window-manager "$@"
