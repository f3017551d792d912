#!/usr/bin/env bash
# Runs CMD... with DISPLAY set to a private Xvfb on a free display number,
# stops the server afterwards and returns CMD's status. Without Xvfb the
# command runs as it is (the window tests then skip themselves).
# Usage: with-xvfb.sh CMD [ARG...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARG...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed; running without a display" >&2
  exec env -u DISPLAY "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb-XXXXXX")
xvfb_pid=
stop_server() {
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=
if ! read -r -t 20 number <"$work/display" || [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
