# Shell helpers for checks that drive the application on an X server with xdotool; sourced.

# until_true SECONDS COMMAND…: runs the command every tenth of a second until it succeeds; fails
# when the seconds pass first. The waits are long because a loaded machine is slow, never wrong.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
title_marked() { case "$(xdotool getwindowname "$1")" in *"*"*) return 0 ;; *) return 1 ;; esac; }
offer_gone() { ! xdotool search --onlyvisible --name "^Brellonwick$" >/dev/null; }
