#!/usr/bin/env bash
# How long the starving run of extinction.gnt takes in the window and in the
# terminal (standard input a pipe), from the last answer of the dialogue to
# "All your bugs died after". A measurement, not a test: it prints the figures.
#
# usage: measure_speed.sh GENOTA9 SCREEN_READER SETTINGS_FOLDER [RUNS]
set -u
genota9=$1
reader=$2
settings=$3
runs=${4:-3}

work=$(mktemp -d)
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
cp "$settings/extinction.gnt" "$work/"
cd "$work" || exit 1

now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }

echo "terminal:"
for run in $(seq "$runs"); do
    mkfifo "input$run"
    env -u DISPLAY -u WAYLAND_DISPLAY "$genota9" extinction.gnt <"input$run" >"output$run" &
    pids+=($!)
    exec 4>"input$run"
    printf 'n' >&4
    sleep 0.5
    start=$(now)
    printf 'n' >&4
    until grep -aq 'All your bugs died after' "output$run"; do sleep 0.005; done
    echo "  $(elapsed "$start" "$(now)") s  $(grep -aoE 'died after [0-9]+' "output$run")"
    exec 4>&-
done

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r 3>display >/dev/null 2>&1 &
pids+=($!)
until [[ -s display ]]; do sleep 0.1; done
export DISPLAY=":$(head -1 display)"
setxkbmap us
echo "window:"
for run in $(seq "$runs"); do
    "$genota9" extinction.gnt >/dev/null 2>&1 &
    program=$!
    pids+=("$program")
    window=$(timeout 20 xdotool search --sync --name '^GENOTA$' | head -1)
    xdotool windowfocus --sync "$window"
    xdotool type n
    sleep 0.5
    start=$(now)
    xdotool type n
    until import -window "$window" -depth 8 ppm:- 2>/dev/null | "$reader" text /dev/stdin | grep -q 'All your bugs died after'; do :; done
    finish=$(now)
    line=$(import -window "$window" -depth 8 ppm:- | "$reader" text /dev/stdin | grep -oE 'died after [0-9]+')
    echo "  $(elapsed "$start" "$finish") s  $line"
    kill "$program"
    wait "$program" 2>/dev/null
done
