#!/usr/bin/env bash
# end-to-end.sh BUILD_DIR PREFIX GRABBER OUTPUT_DIR: installs the build into a stage, then, on the X
# server that with-xvfb gives, starts the installed application in a fresh home, writes and saves a
# document with the keyboard, hands files to the running instance and quits. On failure the
# screenshot, the application's standard error and its settings stay in OUTPUT_DIR.
set -euo pipefail
build=$1
prefix=$2
grabber=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

DESTDIR="$work/stage" cmake --install "$build" >"$work/install.log"
app="$work/stage$prefix/bin/brellonwick"
[ -x "$app" ] || { echo "end-to-end: the staged install has no $app" >&2; exit 1; }

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/brellonwick/com.osterlaine.brellonwick.json"

fail() {
  echo "end-to-end: $*" >&2
  cp "$work/stderr" "$out/e2e-stderr.txt" 2>/dev/null || true
  cp "$settings" "$out/" 2>/dev/null || true
  exit 1
}

type_text() { xdotool type --delay 30 "$1"; }

"$app" 2>"$work/stderr" &
pid=$!

# 1. The first-launch offer comes first; Escape answers "Not now". Then the untitled document.
offer=$(timeout 20 xdotool search --sync --name "Welcome to Brellonwick" | head -n1) || fail "no first-launch offer"
xdotool windowactivate --sync "$offer" 2>/dev/null || xdotool windowfocus --sync "$offer"
xdotool key Escape
for _ in $(seq 1 50); do xdotool search --name "Welcome to Brellonwick" >/dev/null || break; sleep 0.1; done
window=$(timeout 20 xdotool search --sync --name "Untitled" | head -n1) || fail "no Untitled window"

# 2. Write, after a click into the page: with no window manager nothing hands the keyboard back
# to the document once the offer is gone. A space typed after bold text carries the bold on to the
# next word; Ctrl+B ends it.
sleep 0.5
xdotool mousemove --window "$window" 400 300 click 1
sleep 0.5
type_text "# Hello from Xvfb"
xdotool key Return
type_text "A **bold**"
xdotool key space ctrl+b
type_text "word."
sleep 0.5
case "$(xdotool getwindowname "$window")" in
  *"*"*) ;;
  *) fail "the window title does not show the unsaved edit: $(xdotool getwindowname "$window")" ;;
esac

# 3. Save as a TextBundle from the keyboard.
xdotool key ctrl+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "Save" | head -n1) || fail "no save dialog"
sleep 0.5
type_text "$work/Hello"
xdotool key Return
bundle="$work/Hello.textbundle"
for _ in $(seq 1 100); do [ -f "$bundle/text.markdown" ] && break; sleep 0.1; done
[ -f "$bundle/text.markdown" ] || fail "Hello.textbundle was not written"
[ "$(cat "$bundle/text.markdown")" = $'# Hello from Xvfb\n\nA **bold** word.' ] \
  || fail "unexpected text: $(cat "$bundle/text.markdown")"
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$bundle/info.json" || fail "info.json is not JSON"
for _ in $(seq 1 50); do
  case "$(xdotool getwindowname "$window")" in *"*"*) sleep 0.1 ;; *) break ;; esac
done
case "$(xdotool getwindowname "$window")" in
  *"*"*) fail "the title keeps its edited mark after saving" ;;
esac

# 4. What the writer sees: the page colour in the margins, text in the column.
sleep 0.5
"$grabber" "$out/e2e-screenshot.png" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$window")"
python3 "$here/screen_check.py" "$out/e2e-screenshot.png" "$X" "$Y" "$WIDTH" "$HEIGHT" || fail "the screenshot check failed"

# 5. Later launches from another folder hand their work to the running instance and exit 0.
printf 'Notes\n' >"$work/elsewhere/notes.md"
(cd "$work/elsewhere" && timeout 10 "$app" notes.md) || fail "the second launch did not hand over"
notes=$(timeout 15 xdotool search --sync --name "^notes" | head -n1) || fail "no notes window"
[ "$(xdotool getwindowpid "$notes")" = "$pid" ] || fail "the notes window belongs to another process"
timeout 10 "$app" --new-document || fail "--new-document did not hand over"
untitled=$(timeout 15 xdotool search --sync --name "Untitled" | head -n1) || fail "no new Untitled window"
[ "$(xdotool getwindowpid "$untitled")" = "$pid" ] || fail "the new window belongs to another process"

# 6. Ctrl+Q quits without a question: nothing is unsaved and the empty window leaves no draft.
xdotool windowfocus --sync "$untitled" key ctrl+q
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit within ten seconds"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the application exited with $status"
[ -z "$(ls -A "$XDG_STATE_HOME/brellonwick/DiagnosticReports" 2>/dev/null)" ] || fail "a crash report was written"
python3 - "$settings" <<'PY' || fail "the settings do not hold what the session left"
import json, sys
values = json.load(open(sys.argv[1]))["values"]
assert values.get("hasSeenWelcome", {}).get("v") is True, "hasSeenWelcome is not true"
assert values.get("NSWindow Frame BrellonwickDocumentWindow", {}).get("v"), "no remembered window frame"
PY
cp "$settings" "$out/"
echo "end-to-end: passed"
