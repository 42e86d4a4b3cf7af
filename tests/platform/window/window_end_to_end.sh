#!/usr/bin/env bash
# genota9 in its window on a virtual display, driven by key events as a person
# would type them, and checked through screenshots read back into text cells
# and screen pixels.
#
# usage: window_end_to_end.sh GENOTA9 SCREEN_READER CLOSE_WINDOW SETTINGS_FOLDER
# Exits 77 (skipped) when the virtual display or its tools are missing.
set -u

genota9=$1
reader=$2
closer=$3
settings=$4
SKIP=77

for tool in Xvfb xdotool setxkbmap; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (Debian packages xvfb, xdotool, x11-xkb-utils)"
        exit $SKIP
    fi
done
# A screenshot tool can hang for good on a loaded machine, waiting on the
# server, so each try is given ten seconds and a shot is tried three times;
# only a whole picture is passed on.
if command -v import >/dev/null; then
    grab() { timeout 10 import -window "$1" -depth 8 "ppm:$2" 2>/dev/null; }
elif command -v xwd >/dev/null && command -v convert >/dev/null; then
    grab() { timeout 10 xwd -id "$1" -silent -out "$2.xwd" && timeout 10 convert "xwd:$2.xwd" -depth 8 "ppm:$2" 2>/dev/null; }
else
    echo "SKIPPED: no screenshot tool (Debian packages imagemagick or x11-apps)"
    exit $SKIP
fi

work=$(mktemp -d)
shoot() {
    local try
    for try in 1 2 3; do
        if grab "$1" "$work/grabbed.ppm"; then
            cat "$work/grabbed.ppm"
            return 0
        fi
    done
    return 1
}
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# a display of its own, numbered by the server, with a US keymap and no
# key repeat: on a loaded machine the release of a typed key can come later
# than the repeat delay, and the server would type it twice
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "SKIPPED: Xvfb did not start: $(tail -1 "$work/xvfb.log")"
    exit $SKIP
fi
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
setxkbmap us || fail "setxkbmap us"
cd "$work" || exit 1

window=
program=
# Starts genota9 with the given arguments and waits for its window.
start() {
    "$genota9" "$@" >"$work/stdout" 2>"$work/stderr" &
    program=$!
    pids+=("$program")
    # a search walks the window tree, which a window manager changes under
    # it as it frames a new window; a walk that meets a window gone since is
    # an X error, not an answer, so the search is asked again
    window=
    local deadline=$((SECONDS + 20))
    while [[ -z "$window" && $SECONDS -lt $deadline ]]; do
        window=$(timeout 5 xdotool search --sync --name '^GENOTA$' 2>/dev/null | head -1)
        [[ -n "$window" ]] || sleep 0.2
    done
    if [[ -z "$window" ]]; then
        echo "FAIL: no window named GENOTA appeared"
        exit 1
    fi
    xdotool windowfocus --sync "$window"
}

screen_text() {
    shoot "$window" >"$work/shot.ppm" && "$reader" text "$work/shot.ppm"
}

# Waits until the screen's text holds a line matching the pattern (grep -E);
# the time allowed is only used up on a machine loaded by the rest of a suite.
wait_for_text() {
    local pattern=$1 seconds=${2:-45} deadline
    deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        if screen_text >"$work/text" && grep -qE "$pattern" "$work/text"; then
            return 0
        fi
        sleep 0.1
    done
    fail "no line matching '$pattern' on screen; it showed:"
    sed 's/^/    | /' "$work/text"
    return 1
}

# Waits until the graphics checks pass with the marker around that swatch.
wait_for_graphics() {
    local swatch=$1 deadline
    deadline=$((SECONDS + 45))
    while ((SECONDS < deadline)); do
        if shoot "$window" >"$work/shot.ppm" && "$reader" graphics "$swatch" "$work/shot.ppm" >"$work/checks"; then
            return 0
        fi
        sleep 0.1
    done
    fail "graphics screen with the marker around swatch $swatch:"
    sed 's/^/    | /' "$work/checks"
    return 1
}

# The status line's generation, text row 1 from column 25.
shown_generation() {
    screen_text | head -1 | cut -c25-34 | tr -d ' '
}

# Waits for the program to end and checks its status.
wait_for_exit() {
    local what=$1
    for _ in $(seq 100); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        fail "$what: genota9 is still running"
        # its window would be the one the next start finds
        kill -9 "$program" 2>/dev/null
        wait "$program" 2>/dev/null
        return
    fi
    wait "$program"
    local status=$?
    ((status == 0)) || fail "$what: exit status $status"
    [[ -s "$work/stdout" || -s "$work/stderr" ]] && fail "$what: genota9 wrote to the terminal: $(head -c 200 "$work/stdout" "$work/stderr")"
}

type_answer() {
    xdotool type --delay 20 -- "$1"
    xdotool key --delay 20 Return
}

echo "== the dialogue, a run with every command, the summary and @"
start
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Number of microbes  \(<15998\) \[16\] :$'
xdotool type --delay 20 19
xdotool key --delay 20 BackSpace
type_answer 6
for _ in $(seq 4); do type_answer ""; done  # gene range .. garden of eden
type_answer 33                              # seed
for _ in $(seq 11); do type_answer ""; done # maximum energy .. size change
wait_for_text '^Save settings to file \? \(y/n\)$'
grep -qxF "Input from a file ? (y/n) n" "$work/text" || fail "the yes/no answer is not echoed"
grep -qxF "Answer '@' to any question to exit program" "$work/text" || fail "heading missing"
grep -qxF "Number of microbes  (<15998) [16] :16" "$work/text" || fail "Backspace did not edit the answer"
grep -qxF "Seed [33]: 33" "$work/text" || fail "typed seed not echoed"
grep -qxF "        How much initial energy (<1500) [40] :" "$work/text" || fail "tab or sub-prompt missing"
grep -qxF "Size change independent (1) or 1/7 chance (2) [1]:" "$work/text" || fail "last prompt missing"
xdotool type --delay 20 n
wait_for_graphics 9
wait_for_text '^.{15}-Energy'
# 350 rows shown on 480, filtered rather than doubled row by row into bands
read -r repeated rows < <("$reader" rows "$work/shot.ppm")
((repeated * 20 <= rows)) || fail "$repeated of $rows rows of the field repeat the row above them"

xdotool type c
wait_for_graphics 7
wait_for_text '^.{15}-Age '
xdotool type c
wait_for_graphics 9
wait_for_text '^.{15}-Energy'

xdotool type g
wait_for_text '^.{34}-?[0-9]+\.[0-9] +-?[0-9]+\.[0-9] '

before=$(shown_generation)
xdotool type t
sleep 0.5
first=$(shown_generation)
sleep 0.5
second=$(shown_generation)
[[ "$first" =~ ^[0-9]+$ && "$second" =~ ^[0-9]+$ && "$second" -gt "$first" ]] ||
    fail "the generation does not count up after t (before '$before', then '$first', '$second')"
xdotool type t
sleep 0.3
first=$(shown_generation)
sleep 0.5
[[ "$(shown_generation)" == "$first" ]] || fail "the generation still counts after the second t"

xdotool type h
wait_for_text '^  HELP SCREEN$'
grep -qxF "             GENOTA V.9" "$work/text" || fail "help page heading"
grep -qxF "(press <SPACE> to continue)" "$work/text" || fail "help page last line"
xdotool key --delay 50 shift+a Escape b
sleep 0.3
wait_for_text '^  HELP SCREEN$' 2 || fail "an abort or command key left the help page"
xdotool key space
wait_for_graphics 9

xdotool type b
sleep 0.5
shoot "$window" >"$work/shot.ppm" || fail "no screenshot of the hide page"
"$reader" graphics 9 "$work/shot.ppm" >/dev/null && fail "the hide page still shows the world"
[[ -z "$("$reader" text "$work/shot.ppm" | tr -d '\n')" ]] || fail "the hide page is not empty"
xdotool key --delay 50 shift+b Escape
sleep 0.3
shoot "$window" >"$work/shot.ppm" || fail "no screenshot after B and Esc"
"$reader" graphics 9 "$work/shot.ppm" >/dev/null && fail "B or Esc left the hide page"
xdotool type b
wait_for_graphics 9

# the screen keeps its shape in a window of another size
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 900 500
wait_for_graphics 9
xdotool windowsize --sync "$window" 640 480

xdotool key Escape
wait_for_text '^You aborted after [0-9]+ generations\.$'
grep -qxF "PRESS ANY KEY TO RESTART" "$work/text" || fail "no restart prompt"
xdotool key space
wait_for_text '^Input from a file \? \(y/n\)$'
grep -q 'aborted' "$work/text" && fail "the text screen was not cleared for the next experiment"
xdotool type --delay 20 n
wait_for_text '^Number of microbes  \(<15998\) \[16\] :$'
type_answer @
wait_for_exit "answering @"
[[ -f backup.gnt ]] || fail "backup.gnt was not written"

echo "== closing the window"
start
wait_for_text '^Input from a file \? \(y/n\)$'
"$closer" "$window"
wait_for_exit "closing the window"

echo "== a save that failed is told again with the summary"
start
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Number of microbes'
for _ in $(seq 17); do type_answer ""; done
wait_for_text '^Save settings to file \? \(y/n\)$'
xdotool type --delay 20 y
wait_for_text 'Filename :$'
type_answer missing/saved.gnt
wait_for_graphics 9
xdotool key Escape
wait_for_text '^Could not save <missing/saved.gnt>$'
xdotool key space
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Number of microbes'
type_answer @
wait_for_exit "@ after a failed save"

# Waits until the window has the size, WIDTHxHEIGHT.
wait_for_size() {
    local size=$1 deadline
    deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        xdotool getwindowgeometry "$window" | grep -qF "Geometry: $size" && return 0
        sleep 0.1
    done
    fail "the window is not $size: $(xdotool getwindowgeometry "$window" | grep Geometry)"
    return 1
}

# Alt+Enter covers the screen with the picture, a second one brings the
# window back as it was, picture and all; then the program is left with @.
full_screen_and_back() {
    local what=$1
    start
    wait_for_text '^Input from a file \? \(y/n\)$'
    xdotool key alt+Return
    wait_for_size 1024x768 || fail "$what: no full screen"
    wait_for_text '^Input from a file \? \(y/n\)$' || fail "$what: the full screen shows no picture"
    xdotool key alt+Return
    wait_for_size 640x480 || fail "$what: the window did not come back"
    wait_for_text '^Input from a file \? \(y/n\)$' || fail "$what: the window came back without its picture"
    xdotool type --delay 20 n
    wait_for_text '^Number of microbes'
    type_answer @
    wait_for_exit "@ after full screen $what"
}

echo "== full screen without a window manager"
full_screen_and_back "without a window manager"

echo "== the same run in the window and in the terminal"
cp "$settings/extinction.gnt" .
start extinction.gnt
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Save settings to file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^All your bugs died after [0-9]+ generations\.$' 300
windowSummary=$(grep -E '^All your bugs died after' "$work/text")
xdotool key space
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Number of microbes'
type_answer @
wait_for_exit "@ after the extinction run"
terminalSummary=$(printf 'nn' | env -u DISPLAY -u WAYLAND_DISPLAY "$genota9" extinction.gnt |
    grep -aoE 'All your bugs died after [0-9]+ generations\.')
echo "window:   $windowSummary"
echo "terminal: $terminalSummary"
[[ -n "$windowSummary" && "$windowSummary" == "$terminalSummary" ]] ||
    fail "the window and the terminal end the run differently"

echo "== a slowed run in the window: the keys as ever, the same summary"
# 250 turns a second: the run's 4281 turns take some 17 seconds
start --speed 250 extinction.gnt
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Save settings to file \? \(y/n\)$'
runStarted=$(date +%s%N)
xdotool type --delay 20 n
wait_for_text '^.{15}-Energy'
xdotool type h
wait_for_text '^  HELP SCREEN$'
xdotool key space
wait_for_text '^.{15}-Energy'
wait_for_text '^All your bugs died after [0-9]+ generations\.$' 300
runTook=$((($(date +%s%N) - runStarted) / 1000000))
slowedSummary=$(grep -E '^All your bugs died after' "$work/text")
echo "slowed:   $slowedSummary, in $runTook ms"
[[ "$slowedSummary" == "$terminalSummary" ]] || fail "the slowed run ends otherwise than the run at full speed"
# counted again after the help page, the turns still take 4281 / 250 seconds
((runTook >= 16000)) || fail "the slowed run of $slowedSummary took only $runTook ms"
xdotool key space
wait_for_text '^Input from a file \? \(y/n\)$'
xdotool type --delay 20 n
wait_for_text '^Number of microbes'
type_answer @
wait_for_exit "@ after the slowed run"

echo "== full screen with a window manager"
if command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    manager=$!
    # the manager announces itself on the root window once it runs
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    full_screen_and_back "with a window manager"
    kill "$manager"
else
    echo "SKIPPED: openbox is not installed (Debian package openbox)"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
