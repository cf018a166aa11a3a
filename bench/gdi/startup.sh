#!/bin/bash
# Start-up to the first painted main window against a trivial SDL2 window of the screen's size, under
# the same X server, in interleaved runs (program, reference, program, ...). The program runs from a
# copy of its folder with an automation script that quits at its first idle moment, which comes after
# the first paint. Prints the medians of the wall and CPU (user + system) times and of their per-pair
# ratios.
#
#   bench/gdi/startup.sh <program> <reference window> [pairs]
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/gdi/startup.sh build/bench/bin/Ferrinax2 \
#       build/bench/bench/gdi/bench_sdl_window 21
set -euo pipefail
program=$(realpath "$1")
reference=$(realpath "$2")
pairs=${3:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$program")" "$work/app"
echo "quit 0" > "$work/quit.txt"
copy="$work/app/$(basename "$program")"

# One run first, not measured: the program's first run in a folder registers itself, and a program
# missing its files (build the `program_files` target too) would show an error box instead of its main
# window. The top window then must not be a dialog box.
printf 'dump "%s"\nquit 0\n' "$work/tree.txt" > "$work/check.txt"
(cd "$work/app" && PLATFORM_DISPLAY=sdl PLATFORM_AUTOMATION="$work/check.txt" "$copy" > /dev/null 2>&1)
if head -1 "$work/tree.txt" | grep -q '^window "#32770"'; then
    echo "the program starts with a dialog box instead of its main window:" >&2
    grep -A3 '^window "#32770"' "$work/tree.txt" >&2
    exit 1
fi

# Wall and CPU seconds of one run: "wall cpu" (CPU: user + system of the process and what it waited
# for, as the shell's `times` gives them for its children).
measure() {
    local start end
    start=$(date +%s%N)
    cpu=$( ( "$@" > /dev/null 2>&1; times ) | tail -1)
    end=$(date +%s%N)
    awk -v wall="$(( (end - start) / 1000 ))" '{
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%.4f %.4f\n", wall / 1e6, u[1] * 60 + u[2] + s[1] * 60 + s[2]
    }' <<< "$cpu"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/runs"
for ((i = 0; i < pairs; ++i)); do
    ours=$(cd "$work/app" && PLATFORM_DISPLAY=sdl PLATFORM_AUTOMATION="$work/quit.txt" measure "$copy")
    ref=$(measure "$reference" 1024 768)
    echo "$ours $ref" >> "$work/runs"
done
printf "start-up, %d pairs   wall: ours %ss ref %ss ratio %.3f   cpu: ours %ss ref %ss ratio %.3f\n" "$pairs" \
    "$(awk '{ print $1 }' "$work/runs" | median)" "$(awk '{ print $3 }' "$work/runs" | median)" \
    "$(awk '$3 > 0 { print $1 / $3 }' "$work/runs" | median)" \
    "$(awk '{ print $2 }' "$work/runs" | median)" "$(awk '{ print $4 }' "$work/runs" | median)" \
    "$(awk '$4 > 0 { print $2 / $4 }' "$work/runs" | median)"
