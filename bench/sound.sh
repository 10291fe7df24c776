#!/usr/bin/env bash
# Times the sound of a 10-minute piece side by side with FluidSynth's own
# file renderer on the same MIDI file and SoundFont: `fluidsynth -ni -F`
# against `mus-sound` (what `mus --audio` and `t2mf --audio` start) for
# every sound type, the programs alternated, medians of the runs.
#
# Usage: bench/sound.sh [BUILD_DIR]        (default: build-bench in the repo)
# Environment: BENCH_RUNS (5), BENCH_SOUNDFONT (the small TimGM6mb.sf2),
#              BENCH_TMPDIR (where the files go; default /dev/shm, else /tmp).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
runs="${BENCH_RUNS:-5}"
soundfont="${BENCH_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}"
bin="$build/bin"

tmp_root=${BENCH_TMPDIR:-/dev/shm}
[ -d "$tmp_root" ] && [ -w "$tmp_root" ] || tmp_root=${TMPDIR:-/tmp}
work="$(mktemp -d -p "$tmp_root")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

command -v fluidsynth >/dev/null || "$root/scripts/install-deps" fluidsynth
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMUS_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
ninja -C "$build" mus t2mf mus-sound >"$work/ninja.log" 2>&1 || { tail -40 "$work/ninja.log"; exit 1; }

# Ten minutes at 120 beats a minute: four voices (piano, violin, organ,
# bass) of 1,200 quarter notes each, their pitches from a fixed walk.
for voice in 0 1 2 3; do
  awk -v voice="$voice" 'BEGIN {
    printf "1       120\r\n";
    split("C D E F G A B", names, " ");
    step = voice + 1;
    for (i = 0; i < 1200; ++i) {
      step = (step * 5 + 3) % 7;
      printf "L04O%d%s\r\n", 3 + voice % 3, names[step + 1];
    }
    printf "END\r\n";
  }' >"$work/V$voice.MUS"
done
"$bin/mus" -q -p 0 "$work/V0.MUS" -p 40 "$work/V1.MUS" -p 19 "$work/V2.MUS" \
  -p 32 "$work/V3.MUS" -o "$work/piece.mid"

# Seconds of wall time of one run of the command.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { print end - start }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

jobs=(fluidsynth wav flac ogg opus mp3)
declare -A times
for ((run = 0; run < runs; ++run)); do
  for job in "${jobs[@]}"; do
    if [ "$job" = fluidsynth ]; then
      t=$(seconds fluidsynth -ni -F "$work/fs.wav" -r 44100 "$soundfont" "$work/piece.mid")
    else
      t=$(seconds "$bin/mus-sound" --soundfont "$soundfont" --audio "$work/piece.$job" \
        --type "$job" --quiet <"$work/piece.mid")
    fi
    times[$job]+="$t "
  done
done

printf 'A 10-minute piece (%s), medians of %d runs, seconds:\n' "$(basename "$soundfont")" "$runs"
printf '| %s | %s |\n' "renderer" "time"
printf '|---|---|\n'
for job in "${jobs[@]}"; do
  label=$([ "$job" = fluidsynth ] && echo "fluidsynth -ni -F (WAV)" || echo "mus-sound $job")
  # shellcheck disable=SC2086
  printf '| %s | %.2f |\n' "$label" "$(printf '%s\n' ${times[$job]} | median)"
done
