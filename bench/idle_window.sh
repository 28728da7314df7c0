#!/usr/bin/env bash
# The idle game in a 720 x 1280 window beside an empty SDL window with the same renderer
# and vsync, both under one virtual display (Xvfb) at the same time: CPU (% of one core,
# over the measured seconds after a warm-up) and resident memory of each, and the ratios.
#
#   bench/idle_window.sh [BUILD_DIR] [-- extra diner options, e.g. --battery-saver]
#
# Environment: DISPLAY_NUM (default 83), SECONDS_MEASURED (default 20), WARMUP (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
build="build/rel"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$1"; shift; fi
[ "${1:-}" = "--" ] && shift
extra=("$@")
num="${DISPLAY_NUM:-83}" measured="${SECONDS_MEASURED:-20}" warmup="${WARMUP:-8}"
diner="$build/app/diner" empty="$build/bench/empty_window"
for f in "$diner" "$empty"; do [ -x "$f" ] || { echo "idle_window: $f is not built" >&2; exit 2; }; done

data="$(mktemp -d)"
pids=()
cleanup() {
  # The windows before their display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    [ "$i" -gt 0 ] || break
    wait "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

# A display of our own: one already there may be another size or busy with other windows.
if [ -e "/tmp/.X$num-lock" ]; then
  echo "idle_window: display :$num is taken; set DISPLAY_NUM to a free one" >&2
  exit 2
fi
Xvfb ":$num" -screen 0 1600x1400x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
export DISPLAY=":$num" SDL_AUDIODRIVER=dummy

total=$((warmup + measured + 5))
"$empty" 720 1280 "$total" >"$data/empty.txt" &
empty_pid=$!
pids+=($empty_pid)
"$diner" --window 720x1280 --seconds "$total" --data-dir "$data/game" "${extra[@]}" >/dev/null 2>&1 &
game_pid=$!
pids+=($game_pid)

# CPU ticks (user + system) of a process.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# Resident MB of a process by kind of mapping: the malloc heap, other anonymous memory
# (large allocations, thread stacks, driver buffers), the GL driver's code (LLVM and the
# software rasteriser), the executable itself, other shared libraries, shared memory.
rss_kinds() {
  awk -v exe="$(readlink -f "/proc/$1/exe")" '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      if (name == "[heap]") kind = "heap"
      else if (name == "" || name ~ /^\[/) kind = "anon"
      else if (name ~ /libLLVM|_dri\.so|libglapi|libGL/) kind = "gl"
      else if (name == exe) kind = "exe"
      else if (name ~ /^\/SYSV/) kind = "shm"
      else kind = "libs"
      next
    }
    /^Rss:/ { r[kind] += $2 }
    END {
      printf "heap %.1f  anon %.1f  GL driver %.1f  exe %.1f  libs %.1f  shm %.1f", r["heap"] / 1024,
             r["anon"] / 1024, r["gl"] / 1024, r["exe"] / 1024, r["libs"] / 1024, r["shm"] / 1024
    }' "/proc/$1/smaps"
}

sleep "$warmup"
e0=$(ticks $empty_pid) g0=$(ticks $game_pid) t0=$(date +%s.%N)
sleep "$measured"
e1=$(ticks $empty_pid) g1=$(ticks $game_pid) t1=$(date +%s.%N)
erss=$(rss_mb $empty_pid) grss=$(rss_mb $game_pid)
ekinds=$(rss_kinds $empty_pid) gkinds=$(rss_kinds $game_pid)
hz=$(getconf CLK_TCK)

awk -v e="$((e1 - e0))" -v g="$((g1 - g0))" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    -v er="$erss" -v gr="$grss" -v extra="${extra[*]}" -v floor="$(head -1 "$data/empty.txt")" '
BEGIN {
  s = t1 - t0; ec = 100 * e / hz / s; gc = 100 * g / hz / s;
  printf "%s\n", floor;
  printf "measured %.1f s; game options: %s\n", s, (extra == "" ? "(none)" : extra);
  printf "empty window: CPU %6.1f %%  RSS %7.1f MB\n", ec, er;
  printf "idle game:    CPU %6.1f %%  RSS %7.1f MB\n", gc, gr;
  printf "ratio:        CPU %6.2fx   RSS %7.2fx\n", (ec > 0 ? gc / ec : 0), (er > 0 ? gr / er : 0);
}'
echo "empty window RSS MB: $ekinds"
echo "idle game RSS MB:    $gkinds"
grep -h "window: renderer" "$data/game/diner.log" 2>/dev/null | tail -1 | sed 's/^.*window: /diner: /' || true
