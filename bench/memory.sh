#!/usr/bin/env bash
# Peak memory of mus's outputs on long pieces: the MIDI file alone, with the
# piano roll beside it, and --each with and without --transcript, so that
# what an output adds to the conversion itself shows at each size.
#
# Usage: bench/memory.sh [BUILD_DIR]        (default: build-release in the repo)
# Environment: MEMORY_SIZES (notes; default "1000000 10000000"),
#              MEMORY_VOICES (scores the notes are spread over; default 16,
#              one a MIDI channel, which keeps every voice of 10,000,000
#              notes within the 7 digits of time a score allows),
#              MEMORY_TMPDIR (where the files go; default $TMPDIR, else /tmp:
#              the roll of 10,000,000 notes alone is 2.5 GB, so no memory
#              file system, which would count against the machine's memory).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-release}")"
read -r -a sizes <<<"${MEMORY_SIZES:-1000000 10000000}"
voices="${MEMORY_VOICES:-16}"
work="$(mktemp -d -p "${MEMORY_TMPDIR:-${TMPDIR:-/tmp}}")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMUS_TESTS=OFF >/dev/null
ninja -C "$build" mus >/dev/null
mus="$build/bin/mus"

# Writes a score of NOTES thirty-second notes to FILE, pitches walking over
# three octaves (SHIFT varies them between scores): score NOTES SHIFT FILE.
score() {
  awk -v notes="$1" -v shift="$2" 'BEGIN {
    split("C D E F G A B", pitch, " ")
    printf "1       120\r\n"
    for (i = 0; i < notes; i++)
      printf "L32O%d%s\r\n", 3 + int((i + shift) / 7) % 3, pitch[1 + (i * 3 + shift) % 7]
    printf "END\r\n"
  }' >"$3"
}

# Runs a command, its outputs to /dev/null, and prints its peak resident
# memory and wall time: measure LABEL COMMAND...
measure() {
  local label=$1 kilobytes seconds
  shift
  if ! /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>"$work/err"; then
    printf '%s failed:\n' "$label" >&2
    cat "$work/err" >&2
    exit 1
  fi
  read -r kilobytes seconds <"$work/time"
  printf '%-44s %8d MB %8.1f s\n' "$label" $((kilobytes / 1024)) "$seconds"
}

printf '%-44s %11s %10s\n' "run" "peak RSS" "time"
for notes in "${sizes[@]}"; do
  rm -rf "${work:?}"/*
  scores=()
  for ((voice = 1; voice <= voices; ++voice)); do
    score $((notes / voices + (voice <= notes % voices ? 1 : 0))) "$voice" "$work/V$voice.MUS"
    scores+=("$work/V$voice.MUS")
  done
  mkdir "$work/each"
  echo "$notes notes in $voices scores:"
  measure "  mus -q SCORES -o x.mid" "$mus" -q "${scores[@]}" -o "$work/x.mid"
  measure "  mus -q SCORES -o x.mid --roll x.svg" \
    "$mus" -q "${scores[@]}" -o "$work/x.mid" --roll "$work/x.svg"
  printf '  %-42s %8d MB\n' "(the roll's size)" $(($(stat -c %s "$work/x.svg") / 1048576))
  measure "  mus --each -j 1 -d each SCORES" "$mus" --each -j 1 -d "$work/each" "${scores[@]}"
  measure "  mus --each -j 1 --transcript -d each SCORES" \
    "$mus" --each -j 1 --transcript -d "$work/each" "${scores[@]}"
done
