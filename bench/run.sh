#!/usr/bin/env bash
# Builds mus and t2mf for release with the benchmarks, times them on three
# generated score sizes beside csvmidi and abc2midi, and reports targets.
#
# Usage: bench/run.sh [BUILD_DIR]          (default: build-bench in the repo)
# Environment: BENCH_SIZES (default "10000 100000 1000000"), BENCH_SEED (1),
#              BENCH_RUNS (3: times are the best run, memory the largest).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
read -r -a sizes <<<"${BENCH_SIZES:-10000 100000 1000000}"
seed="${BENCH_SEED:-1}"
runs="${BENCH_RUNS:-3}"
bin="$build/bin"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

say() { printf '%s\n' "$*"; }
# Prints a number formatted by awk: calc FORMAT EXPRESSION.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# PASS or FAIL for an awk condition.
verdict() { awk "BEGIN { print ($1) ? \"PASS\" : \"FAIL\" }"; }

# The build tools, the peers (midicsv, abcmidi), the memory meter (time)
# and Google Benchmark, installed with apt-get when any is missing.
install_packages() {
  local package missing=()
  for package in cmake ninja-build g++ libbenchmark-dev midicsv abcmidi time; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return
  local sudo=""
  ((EUID == 0)) || sudo=sudo
  say "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build_programs() {
  say "building Release into $build"
  # GCC 12 at -O3 reports a false -Wrestrict inside std::string; it is not
  # a fault of the code, so it is silenced for this build alone.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMUS_BENCH=ON \
    -DMUS_TESTS=OFF -DCMAKE_CXX_FLAGS=-Wno-restrict >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; exit 1; }
  ninja -C "$build" mus t2mf generate_score runtime_bench score_bench eventtext_bench \
    >"$work/ninja.log" 2>&1 || { tail -40 "$work/ninja.log"; exit 1; }
}

# Runs a command `runs` times with standard input from $stdin_file; sets
# best_ns (fastest wall time), peak_kb (largest max RSS) and status (the
# last non-zero exit status, or 0).
measure() {
  best_ns="" peak_kb=0 status=0
  local i start end kb
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" <"$stdin_file" >/dev/null 2>"$work/stderr" || status=$?
    end=$(date +%s%N)
    kb=$(tail -1 "$work/rss")
    ((kb > peak_kb)) && peak_kb=$kb
    if [ -z "$best_ns" ] || ((end - start < best_ns)); then best_ns=$((end - start)); fi
  done
}

# The largest voice track of an event text file in bytes, "Mtrk" to "TrkEnd"
# with their CR LF ends.
largest_track_bytes() {
  LC_ALL=C awk '/^Mtrk/ { size = 0; inside = 1 }
    inside { size += length($0) + 1 }
    /^TrkEnd/ && inside { if (size > max) max = size; inside = 0 }
    END { print max + 0 }' "$1"
}

# Sounding notes (note-ons of velocity above 0) in a MIDI file.
sounding_notes() {
  midicsv "$1" | awk -F', ' '$3 == "Note_on_c" && $6 > 0 { n++ } END { print n + 0 }'
}

summary_value() { sed -n "s/^$2=//p" "$1/summary.txt"; }

# Compares midicsv of t2mf's MIDI file with midicsv of csvmidi's. Exact
# equality first; failing that, the same lines once equal-time events of a
# track may come in any order.
check_same_midi() {
  midicsv "$1" >"$work/t2mf.csv"
  midicsv "$2" >"$work/csvmidi.csv"
  if cmp -s "$work/t2mf.csv" "$work/csvmidi.csv"; then
    echo "identical"
  elif cmp -s <(sort "$work/t2mf.csv") <(sort "$work/csvmidi.csv"); then
    echo "same events, equal-time order differs"
  else
    echo "DIFFERENT"
    diff "$work/t2mf.csv" "$work/csvmidi.csv" | head -10 >&2
  fi
}

time_mus() {
  stdin_file="$dir/answers.txt"
  measure env COMSPEC=/bin/true MUS_DRIVE_C="$dir/drive" "$bin/mus"
  ((status == 0)) || { say "mus failed ($status):"; cat "$work/stderr"; exit 1; }
  mus_ns[$size]=$best_ns mus_kb[$size]=$peak_kb
}

time_t2mf() {
  stdin_file=/dev/null
  measure "$bin/t2mf" "$events" "$dir/t2mf.mid"
  ((status == 0)) || { say "t2mf failed ($status):"; cat "$work/stderr"; exit 1; }
  t2mf_ns[$size]=$best_ns t2mf_kb[$size]=$peak_kb
}

time_csvmidi() {
  stdin_file=/dev/null
  measure csvmidi "$dir/expected.csv" "$dir/csvmidi.mid"
  ((status == 0)) || { say "csvmidi failed ($status):"; cat "$work/stderr"; exit 1; }
  csv_ns[$size]=$best_ns csv_kb[$size]=$peak_kb
}

# abc2midi refuses very large tunes: a non-zero exit, no output or missing
# notes count as a failure at this size, not as an error of the run.
time_abc2midi() {
  stdin_file=/dev/null
  rm -f "$dir/abc2midi.mid"
  measure abc2midi "$dir/tune.abc" -o "$dir/abc2midi.mid"
  abc_ok[$size]=yes abc_ns[$size]=$best_ns abc_kb[$size]=$peak_kb abc_note[$size]=""
  if ((status != 0)); then
    abc_note[$size]="exit status $status"
  elif [ ! -s "$dir/abc2midi.mid" ]; then
    abc_note[$size]="no output"
  elif (($(sounding_notes "$dir/abc2midi.mid") != $(summary_value "$dir" sounding_notes))); then
    abc_note[$size]="$(sounding_notes "$dir/abc2midi.mid") of $(summary_value "$dir" sounding_notes) notes"
  fi
  [ -z "${abc_note[$size]}" ] || { abc_ok[$size]=no; abc_fail_sizes+=("$size"); }
}

seconds() { calc "%.4f" "$1 / 1e9"; }
per_note_us() { calc "%.3f" "$1 / 1e3 / $2"; }

# One table row: program name, best time in ns, peak RSS in KB (or "").
print_row() {
  local rss=${3:+$3 KB}
  printf '  %-10s %10s s %12s us %13s\n' "$1" "$(seconds "$2")" "$(per_note_us "$2" "$size")" "$rss"
}

print_table() {
  local pair=$((mus_ns[$size] + t2mf_ns[$size]))
  say ""
  say "== $size notes: voice tracks ${tracks[$size]}, event text $(calc "%.1f" "${events_bytes[$size]} / 1048576") MB," \
    "largest track $(calc "%.2f" "${track_bytes[$size]} / 1048576") MB"
  printf '  %-10s %12s %15s %13s\n' program "best time" "per note" "peak RSS"
  print_row mus "${mus_ns[$size]}" "${mus_kb[$size]}"
  print_row t2mf "${t2mf_ns[$size]}" "${t2mf_kb[$size]}"
  print_row mus+t2mf "$pair" ""
  print_row csvmidi "${csv_ns[$size]}" "${csv_kb[$size]}"
  if [ "${abc_ok[$size]}" = yes ]; then
    print_row abc2midi "${abc_ns[$size]}" "${abc_kb[$size]}"
  else
    printf '  %-10s FAILED: %s\n' abc2midi "${abc_note[$size]}"
  fi
  say "  (mus+t2mf) / csvmidi          = $(calc "%.2f" "$pair / ${csv_ns[$size]}")"
  [ "${abc_ok[$size]}" = yes ] &&
    say "  (mus+t2mf) / abc2midi per note = $(calc "%.2f" "$pair / ${abc_ns[$size]}")"
  say "  t2mf peak RSS / largest track text = $(calc "%.2f" "${t2mf_kb[$size]} * 1024 / ${track_bytes[$size]}")"
  say "  output check (midicsv of t2mf's MIDI vs csvmidi's): ${same[$size]}"
}

run_size() {
  size=$1 dir="$work/$size" events="$dir/drive/MELDAK/V01.TXT"
  "$bin/generate_score" "$size" "$seed" "$dir"
  time_mus
  time_t2mf
  time_csvmidi
  time_abc2midi
  tracks[$size]=$(summary_value "$dir" voices)
  events_bytes[$size]=$(stat -c %s "$events")
  track_bytes[$size]=$(largest_track_bytes "$events")
  same[$size]=$(check_same_midi "$dir/t2mf.mid" "$dir/csvmidi.mid")
  print_table
  rm -rf "$dir"
}

# The abc2midi time per note that a size is compared with: its own, or that
# of the largest size abc2midi converted when it failed at this one.
abc_reference() {
  local s ref=""
  for s in "${sizes[@]}"; do
    [ "${abc_ok[$s]}" = yes ] && ref=$s
    [ "$s" = "$1" ] && break
  done
  echo "$ref"
}

report_targets() {
  local first=${sizes[0]} last=${sizes[-1]} s ref pair
  say ""
  say "== targets"
  for s in "${sizes[@]}"; do
    pair=$((mus_ns[$s] + t2mf_ns[$s]))
    say "$(verdict "$pair < ${csv_ns[$s]}") mus+t2mf faster than csvmidi alone at $s notes" \
      "($(seconds "$pair") s vs $(seconds "${csv_ns[$s]}") s)"
    ref=$(abc_reference "$s")
    if [ -z "$ref" ]; then
      say "FAIL no abc2midi time to compare with at $s notes"
    else
      say "$(verdict "$pair / $s <= ${abc_ns[$ref]} / $ref") mus+t2mf per note at most abc2midi's at $s notes" \
        "($(per_note_us "$pair" "$s") us vs $(per_note_us "${abc_ns[$ref]}" "$ref") us at $ref)"
    fi
  done
  if ((${#sizes[@]} > 1)); then
    local prev=${sizes[-2]} growth limit
    growth=$(calc "%.2f" "(${mus_ns[$last]} + ${t2mf_ns[$last]}) / (${mus_ns[$prev]} + ${t2mf_ns[$prev]})")
    limit=$(calc "%.1f" "1.1 * $last / $prev")
    say "$(verdict "$growth <= $limit") linear growth: mus+t2mf at $last is $growth x its time at $prev (limit $limit x)"
  fi
  local small=${mus_kb[$first]} large=${mus_kb[$last]}
  say "$(verdict "($large - $small <= 1024 && $small - $large <= 1024) || ($large <= 1.1 * $small && $small <= 1.1 * $large)")" \
    "mus peak memory the same at $first and $last notes ($small KB vs $large KB)"
  say "$(verdict "${t2mf_kb[$last]} * 1024 <= 3 * ${track_bytes[$last]}") t2mf peak memory at most 3 x the largest" \
    "track's event text at $last notes (${t2mf_kb[$last]} KB vs $(calc "%.0f" "${track_bytes[$last]} / 1024") KB)"
  if ((${#abc_fail_sizes[@]} == 0)); then
    say "note: abc2midi converted every size up to $last notes"
  else
    say "note: abc2midi failed at: ${abc_fail_sizes[*]} notes"
  fi
  for s in "${sizes[@]}"; do
    [ "${same[$s]}" != DIFFERENT ] || say "FAIL t2mf's MIDI differs from csvmidi's at $s notes"
  done
}

run_microbenchmarks() {
  local program
  say ""
  say "== micro-benchmarks of mus's hot paths"
  for program in runtime_bench score_bench eventtext_bench; do
    "$bin/$program" --benchmark_min_time=0.05 2>/dev/null
  done
}

declare -A mus_ns mus_kb t2mf_ns t2mf_kb csv_ns csv_kb abc_ns abc_kb abc_ok abc_note
declare -A tracks events_bytes track_bytes same
abc_fail_sizes=()

install_packages
build_programs
say "timing sizes: ${sizes[*]} (seed $seed, best of $runs runs)"
for size in "${sizes[@]}"; do run_size "$size"; done
report_targets
run_microbenchmarks
