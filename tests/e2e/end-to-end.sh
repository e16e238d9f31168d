#!/usr/bin/env bash
# end-to-end.sh BUILD_DIR PREFIX GRABBER OUTPUT_DIR [WINDOW_MANAGER]: installs the build into a
# stage, then, on the X server that with-xvfb gives (under the window manager when one is named),
# starts the installed application in a fresh home, writes and saves a document with the keyboard,
# hands files to the running instance and quits. On failure the screenshot, the application's
# standard error and its settings stay in OUTPUT_DIR.
set -euo pipefail
build=$1
prefix=$2
grabber=$3
out=$4
window_manager=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
pid=
manager_pid=
trap 'kill "$pid" $manager_pid 2>/dev/null || true; rm -rf "$work"' EXIT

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

. "$here/../support/x-session.sh"
title_unmarked() { ! title_marked "$1"; }
running() { kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }

manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
if [ -n "$window_manager" ]; then
  "$window_manager" >"$work/manager.log" 2>&1 &
  manager_pid=$!
  until_true 30 manager_ready || fail "$window_manager did not start"
fi

# A frame remembered from a larger screen.
mkdir -p "$(dirname "$settings")"
echo '{"values":{"NSWindow Frame BrellonwickDocumentWindow":{"t":"string","v":"0 0 4000 3000"}},"version":1}' >"$settings"

"$app" 2>"$work/stderr" &
pid=$!

# 1. The untitled document comes forward with the first-launch offer on top of it, holding the
# keyboard; Escape answers "Not now" and hands the keyboard back to the document.
first=$(timeout 30 xdotool search --sync --name "Untitled" | head -n1) || fail "no Untitled window"
offer=$(timeout 30 xdotool search --sync --onlyvisible --name "^Brellonwick$" | head -n1) || fail "no first-launch offer"
until_true 30 has_keyboard "$offer" || fail "the first-launch offer does not have the keyboard"
xdotool key Escape
until_true 30 offer_gone || fail "the first-launch offer did not close"
until_true 30 has_keyboard "$first" || fail "the document did not get the keyboard back from the offer"

# 1b. The remembered frame is fitted to this screen, the window manager's title bar included.
geometry_of() {
  local window=(-id "$1")
  [ "$1" = root ] && window=(-root)
  xwininfo "${window[@]}" | awk -v key="$2" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'
}
on_screen() {
  local bottom=$(($(geometry_of "$1" "Absolute upper-left Y") + $(geometry_of "$1" "Height")))
  local right=$(($(geometry_of "$1" "Absolute upper-left X") + $(geometry_of "$1" "Width")))
  [ "$bottom" -le "$(geometry_of root Height)" ] && [ "$right" -le "$(geometry_of root Width)" ]
}
until_true 30 on_screen "$first" || fail "the window reaches past the screen: $(xwininfo -id "$first" | tr '\n' ' ')"

# 2. Ctrl+N, then write at once, with no click: the new window's text has the keyboard. Markers
# typed by hand stay exactly where they were typed.
xdotool key ctrl+n
window=$(timeout 30 xdotool search --sync --name "Untitled 2" | head -n1) || fail "Ctrl+N opened no window"
until_true 30 has_keyboard "$window" || fail "the new window did not take the keyboard"
type_text "# Hello from Xvfb"
xdotool key Return
type_text "A **bold** word."
until_true 30 title_marked "$window" \
  || fail "the window title does not show the unsaved edit: $(xdotool getwindowname "$window")"

# 3. Save as a TextBundle from the keyboard.
xdotool key ctrl+s
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "Save" | head -n1) || fail "no save dialog"
until_true 30 has_keyboard "$dialog" || fail "the save dialog did not take the keyboard"
type_text "$work/Hello"
xdotool key Return
bundle="$work/Hello.textbundle"
until_true 30 test -f "$bundle/text.markdown" || true
[ -f "$bundle/text.markdown" ] || fail "Hello.textbundle was not written"
[ "$(cat "$bundle/text.markdown")" = $'# Hello from Xvfb\n\nA **bold** word.' ] \
  || fail "unexpected text: $(cat "$bundle/text.markdown")"
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$bundle/info.json" || fail "info.json is not JSON"
until_true 30 title_unmarked "$window" || fail "the title keeps its edited mark after saving"

# 4. What the writer sees: the page colour in the margins, text in the column, once it is drawn.
eval "$(xdotool getwindowgeometry --shell "$window")"
drawn() {
  "$grabber" "$out/e2e-screenshot.png" && python3 "$here/screen_check.py" "$out/e2e-screenshot.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
}
until_true 30 drawn || fail "the screenshot check failed"

# 5. Later launches from another folder hand their work to the running instance and exit 0.
printf 'Notes\n' >"$work/elsewhere/notes.md"
(cd "$work/elsewhere" && timeout 30 "$app" notes.md) || fail "the second launch did not hand over"
notes=$(timeout 30 xdotool search --sync --name "^notes" | head -n1) || fail "no notes window"
[ "$(xdotool getwindowpid "$notes")" = "$pid" ] || fail "the notes window belongs to another process"
timeout 30 "$app" --new-document || fail "--new-document did not hand over"
untitled=$(timeout 30 xdotool search --sync --name "Untitled" | head -n1) || fail "no new Untitled window"
[ "$(xdotool getwindowpid "$untitled")" = "$pid" ] || fail "the new window belongs to another process"

# 6. Ctrl+Q quits without a question: nothing is unsaved and the empty window leaves no draft.
xdotool windowfocus --sync "$untitled" key ctrl+q
until_true 30 stopped || fail "the application did not quit within thirty seconds"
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
