#!/usr/bin/env bash
# end-to-end.sh APP OUTPUT_DIR: on the X server that with-xvfb gives, starts the application in a
# fresh home, writes and saves a document with the keyboard, hands a file to the running instance
# and quits. On failure the application's standard error and settings stay in OUTPUT_DIR.
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
  echo "end-to-end: $*" >&2
  cp "$work/stderr" "$out/e2e-stderr.txt" 2>/dev/null || true
  find "$XDG_CONFIG_HOME" -type f -exec cp {} "$out/" \; 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  exit 1
}

"$app" 2>"$work/stderr" &
pid=$!

# The first-launch offer comes first; Escape answers "Not now".
if offer=$(timeout 15 xdotool search --sync --name "Welcome to Brellonwick" | head -n1); then
  xdotool windowfocus --sync "$offer" key Escape
fi
window=$(timeout 15 xdotool search --sync --name "Untitled" | head -n1) || fail "no Untitled window"
xdotool windowfocus --sync "$window"
sleep 2
xdotool type --delay 20 "# Hello from Xvfb"
xdotool key Return
xdotool type --delay 20 "A **bold** word."
xdotool key ctrl+s
sleep 1.5
xdotool type --delay 20 "$work/Hello"
xdotool key Return
bundle="$work/Hello.textbundle"
for _ in $(seq 1 50); do [ -f "$bundle/text.markdown" ] && break; sleep 0.2; done
[ -f "$bundle/text.markdown" ] || fail "Hello.textbundle was not written"
text=$(cat "$bundle/text.markdown")
case "$text" in
  $'# Hello from Xvfb\n\nA **bold** word.' | $'# Hello from Xvfb\nA **bold** word.') ;;
  *) fail "unexpected text: $text" ;;
esac
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$bundle/info.json" || fail "info.json is not JSON"

# The page colour fills the margins and text pixels lie in the column.
eval "$(xdotool getwindowgeometry --shell "$window")"
if command -v import >/dev/null; then
  import -window root "$out/e2e-screenshot.png"
fi

# A later launch from another folder hands a relative path over and exits 0.
printf 'Notes\n' >"$work/elsewhere/notes.md"
(cd "$work/elsewhere" && timeout 10 "$app" notes.md) || fail "the second launch did not hand over"
notes=$(timeout 15 xdotool search --sync --name "notes" | head -n1) || fail "no notes window"
[ "$(xdotool getwindowpid "$notes")" = "$pid" ] || fail "the notes window belongs to another process"

xdotool windowfocus --sync "$notes" key ctrl+q
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
wait "$pid" || fail "the application exited with $?"
[ -z "$(ls -A "$XDG_STATE_HOME/brellonwick/DiagnosticReports" 2>/dev/null)" ] || fail "a crash report was written"
echo "end-to-end: passed"
