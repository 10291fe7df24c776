#!/usr/bin/env bash
# Builds mus and t2mf for release with the benchmarks, times them on
# generated scores beside their I/O floor, csvmidi and abc2midi, and reports
# the targets.
#
# Usage: bench/run.sh [BUILD_DIR]          (default: build-bench in the repo)
# Environment: BENCH_SIZES (default "1000 10000 100000 1000000"), BENCH_SEED (1),
#              BENCH_RUNS (7: times are medians, memory the largest),
#              BENCH_CPU (the processor to pin to; default the last one allowed),
#              BENCH_TMPDIR (where the files go; default /dev/shm, else /tmp).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
read -r -a sizes <<<"${BENCH_SIZES:-1000 10000 100000 1000000}"
seed="${BENCH_SEED:-1}"
runs="${BENCH_RUNS:-7}"
bin="$build/bin"
# mus chooses its converter by COMSPEC; each measurement sets it itself.
unset COMSPEC

# A memory file system by default: on a disk, emptying the last run's event
# text and the write-back of earlier runs made the same run vary by half.
tmp_root=${BENCH_TMPDIR:-/dev/shm}
[ -d "$tmp_root" ] && [ -w "$tmp_root" ] || tmp_root=${TMPDIR:-/tmp}
work="$(mktemp -d -p "$tmp_root")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

say() { printf '%s\n' "$*"; }
# Prints a number formatted by awk: calc FORMAT EXPRESSION.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# PASS or FAIL for an awk condition.
verdict() { awk "BEGIN { print ($1) ? \"PASS\" : \"FAIL\" }"; }

# The build tools, the peers (midicsv, abcmidi) and Google Benchmark,
# installed with apt-get when any is missing.
install_packages() {
  local package missing=()
  for package in cmake ninja-build g++ libbenchmark-dev midicsv abcmidi; do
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
  ninja -C "$build" mus t2mf generate_score io_floor time_run runtime_bench score_bench \
    eventtext_bench >"$work/ninja.log" 2>&1 || { tail -40 "$work/ninja.log"; exit 1; }
}

# One processor for every timed run, so that the runs neither migrate nor
# share caches with each other; none when taskset is missing.
choose_processor() {
  pin=()
  command -v taskset >/dev/null || { cpu_note="not pinned (no taskset)"; return; }
  local allowed
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  local cpu=${BENCH_CPU:-$(awk -F'[,-]' '{ print $NF }' <<<"$allowed")}
  pin=(taskset -c "$cpu")
  cpu_note="pinned to processor $cpu"
}

# Runs one timed command and adds its result to the job's figures:
# timed JOB STDIN_FILE COMMAND...  Appends the wall time in ns to
# samples[JOB], keeps the largest peak RSS in peak_kb[JOB] and the last
# non-zero exit status in failed[JOB]. Standard output goes to /dev/null,
# or to $work/JOB.out when `capture` is set; standard error to $work/JOB.err.
timed() {
  local job=$1 input=$2 ns kb status out=/dev/null
  shift 2
  [ -z "${capture:-}" ] || out="$work/$job.out"
  "${pin[@]}" "$bin/time_run" "$work/result" "$input" "$@" \
    >"$out" 2>"$work/$job.err" || { cat "$work/$job.err"; exit 1; }
  read -r ns kb status <"$work/result"
  samples[$job]+=" $ns"
  ((kb > ${peak_kb[$job]:-0})) && peak_kb[$job]=$kb
  ((status == 0)) || failed[$job]=$status
}

# The median of the numbers in a list separated by spaces.
median() {
  tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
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

# The jobs timed at every size, in the order of the first round; later
# rounds start one job further on, so that no program always follows the
# same one.
jobs=(mus floor_mus t2mf floor_t2mf pair floor_pair csvmidi abc2midi)

# One run of one job at the current size.
#   mus, t2mf:  each program alone; mus runs /bin/true as its converter.
#   pair:       the dialogue as a user runs it, mus starting t2mf itself.
#   floor_*:    io_floor moving the same bytes, starting the same programs.
run_job() {
  local drive="$dir/drive" text="$dir/drive/MELDAK/V01.TXT"
  case $1 in
    mus) COMSPEC=/bin/true MUS_DRIVE_C="$drive" timed mus "$dir/answers.txt" "$bin/mus" ;;
    t2mf) timed t2mf /dev/null "$bin/t2mf" "$text" "$dir/t2mf.mid" ;;
    pair) MUS_DRIVE_C="$drive" timed pair "$dir/answers.txt" "$bin/mus" ;;
    floor_mus)
      timed floor_mus "$dir/answers.txt" "$bin/io_floor" mus "$dir/floor.txt" \
        "${text_bytes[$size]}" "${echo_bytes[$size]}" "${scores[@]}" -- /bin/true /C T2MF
      ;;
    floor_t2mf)
      timed floor_t2mf /dev/null "$bin/io_floor" t2mf "$text" "$dir/floor.mid" "${midi_bytes[$size]}"
      ;;
    floor_pair)
      timed floor_pair "$dir/answers.txt" "$bin/io_floor" mus "$dir/floor.txt" \
        "${text_bytes[$size]}" "${echo_bytes[$size]}" "${scores[@]}" -- \
        "$bin/io_floor" t2mf "$dir/floor.txt" "$dir/floor.mid" "${midi_bytes[$size]}"
      ;;
    csvmidi) timed csvmidi /dev/null csvmidi "$dir/expected.csv" "$dir/csvmidi.mid" ;;
    abc2midi) timed abc2midi /dev/null abc2midi "$dir/tune.abc" -o "$dir/abc2midi.mid" ;;
  esac
}

# What the floor needs to know of mus's and t2mf's outputs: the sizes of the
# event text, the console echo and the MIDI file, from one run of each.
measure_outputs() {
  capture=yes run_job mus
  [ -z "${failed[mus]:-}" ] || { say "mus failed (${failed[mus]}):"; cat "$work/mus.err"; exit 1; }
  run_job t2mf
  [ -z "${failed[t2mf]:-}" ] || { say "t2mf failed (${failed[t2mf]}):"; cat "$work/t2mf.err"; exit 1; }
  text_bytes[$size]=$(stat -c %s "$dir/drive/MELDAK/V01.TXT")
  echo_bytes[$size]=$(stat -c %s "$work/mus.out")
  midi_bytes[$size]=$(stat -c %s "$dir/t2mf.mid")
}

# A warm-up round, then `runs` timed rounds of every job, alternated.
time_jobs() {
  local round i job
  for ((round = 0; round <= runs; round++)); do
    for ((i = 0; i < ${#jobs[@]}; i++)); do
      job=${jobs[(i + round) % ${#jobs[@]}]}
      run_job "$job"
    done
    # The warm-up round and the output-size round do not count.
    ((round > 0)) || { samples=() peak_kb=(); }
  done
  for job in "${jobs[@]}"; do
    [ "$job" = abc2midi ] || [ -z "${failed[$job]:-}" ] ||
      { say "$job failed (${failed[$job]}):"; cat "$work/$job.err"; exit 1; }
    time_ns[$job,$size]=$(median "${samples[$job]}")
    rss_kb[$job,$size]=${peak_kb[$job]}
  done
}

# abc2midi refuses very large tunes: a non-zero exit, no output or missing
# notes count as a failure at this size, not as an error of the run.
check_abc2midi() {
  local expected
  expected=$(summary_value "$dir" sounding_notes)
  abc_ok[$size]=yes abc_note[$size]=""
  if [ -n "${failed[abc2midi]:-}" ]; then
    abc_note[$size]="exit status ${failed[abc2midi]}"
  elif [ ! -s "$dir/abc2midi.mid" ]; then
    abc_note[$size]="no output"
  elif (($(sounding_notes "$dir/abc2midi.mid") != expected)); then
    abc_note[$size]="$(sounding_notes "$dir/abc2midi.mid") of $expected notes"
  fi
  [ -z "${abc_note[$size]}" ] || { abc_ok[$size]=no; abc_fail_sizes+=("$size"); }
}

ms() { calc "%.3f" "$1 / 1e6"; }
per_note_ns() { calc "%.1f" "$1 / $2"; }
ratio() { calc "%.2f" "$1 / $2"; }

# One table row: label, job.
print_row() {
  local ns=${time_ns[$2,$size]} kb=${rss_kb[$2,$size]}
  printf '  %-22s %10s ms %9s ns %9s KB\n' "$1" "$(ms "$ns")" "$(per_note_ns "$ns" "$size")" "$kb"
}

print_table() {
  say ""
  say "== $size notes: voice tracks ${tracks[$size]}, event text" \
    "$(calc "%.2f" "${text_bytes[$size]} / 1048576") MB, largest track" \
    "$(calc "%.2f" "${track_bytes[$size]} / 1048576") MB, MIDI" \
    "$(calc "%.2f" "${midi_bytes[$size]} / 1048576") MB"
  printf '  %-22s %13s %12s %12s\n' program "median time" "per note" "peak RSS"
  print_row mus mus
  print_row t2mf t2mf
  print_row "mus+t2mf (dialogue)" pair
  print_row "floor of mus" floor_mus
  print_row "floor of t2mf" floor_t2mf
  print_row "floor of mus+t2mf" floor_pair
  print_row csvmidi csvmidi
  if [ "${abc_ok[$size]}" = yes ]; then
    print_row abc2midi abc2midi
  else
    printf '  %-22s FAILED: %s\n' abc2midi "${abc_note[$size]}"
  fi
  local pair=${time_ns[pair,$size]}
  [ "${abc_ok[$size]}" = yes ] &&
    say "  (mus+t2mf) / abc2midi = $(ratio "$pair" "${time_ns[abc2midi,$size]}")"
  say "  (mus+t2mf) / csvmidi  = $(ratio "$pair" "${time_ns[csvmidi,$size]}")"
  say "  / floor: mus+t2mf $(ratio "$pair" "${time_ns[floor_pair,$size]}")," \
    "mus $(ratio "${time_ns[mus,$size]}" "${time_ns[floor_mus,$size]}")," \
    "t2mf $(ratio "${time_ns[t2mf,$size]}" "${time_ns[floor_t2mf,$size]}")"
  say "  t2mf peak RSS / largest track text = $(calc "%.2f" "${rss_kb[t2mf,$size]} * 1024 / ${track_bytes[$size]}")"
  say "  output check (midicsv of t2mf's MIDI vs csvmidi's): ${same[$size]}"
}

run_size() {
  size=$1 dir="$work/$size"
  "$bin/generate_score" "$size" "$seed" "$dir"
  scores=("$dir"/drive/MELDAK/V*.MUS)
  failed=() samples=() peak_kb=()
  measure_outputs
  time_jobs
  check_abc2midi
  tracks[$size]=$(summary_value "$dir" voices)
  track_bytes[$size]=$(largest_track_bytes "$dir/drive/MELDAK/V01.TXT")
  same[$size]=$(check_same_midi "$dir/t2mf.mid" "$dir/csvmidi.mid")
  cmp -s "$dir/t2mf.mid" "$dir/drive/MELDAK/V01.MID" ||
    same[$size]="${same[$size]}; DIFFERENT from the dialogue's own MIDI file"
  print_table
  rm -rf "$dir"
}

# The abc2midi time that a size is compared with: its own, or when it failed
# at this size, its time per note at the largest size it converted, scaled.
abc_reference_ns() {
  local s ref=""
  for s in "${sizes[@]}"; do
    [ "${abc_ok[$s]}" = yes ] && ref=$s
    [ "$s" = "$1" ] && break
  done
  [ -n "$ref" ] && calc "%.0f" "${time_ns[abc2midi,$ref]} * $1 / $ref"
}

# mus+t2mf at a size at most `factor` times abc2midi's time, when that size
# was measured: pair_target SIZE FACTOR.
pair_target() {
  local s=$1 factor=$2 reference pair
  [[ " ${sizes[*]} " == *" $s "* ]] || { say "note: $s notes not measured (BENCH_SIZES)"; return; }
  pair=${time_ns[pair,$s]}
  reference=$(abc_reference_ns "$s")
  if [ -z "$reference" ]; then
    say "FAIL no abc2midi time to compare with at $s notes"
    return
  fi
  say "$(verdict "$pair <= $factor * $reference") mus+t2mf at most $factor x abc2midi's time at" \
    "$s notes ($(ms "$pair") ms vs $(ms "$reference") ms: $(ratio "$pair" "$reference") x)"
}

# A program's time per note at 1,000,000 notes at most `limit` ns, when
# that size was measured: per_note_target JOB LIMIT.
per_note_target() {
  local s=1000000 ns
  [[ " ${sizes[*]} " == *" $s "* ]] || { say "note: $s notes not measured (BENCH_SIZES)"; return; }
  ns=$(per_note_ns "${time_ns[$1,$s]}" "$s")
  say "$(verdict "$ns <= $2") $1 at most $2 ns per note at $s notes ($ns ns)"
}

report_targets() {
  local first=${sizes[0]} last=${sizes[-1]} s job
  say ""
  say "== targets"
  pair_target 1000 1.2
  pair_target 10000 1
  pair_target 1000000 0.6
  per_note_target mus 100
  per_note_target t2mf 50
  for job in mus t2mf; do
    for s in "${sizes[@]}"; do
      say "$(verdict "${time_ns[$job,$s]} <= 5 * ${time_ns[floor_$job,$s]}") $job within 5 x its" \
        "floor at $s notes ($(ratio "${time_ns[$job,$s]}" "${time_ns[floor_$job,$s]}") x)"
    done
  done
  if ((${#sizes[@]} > 1)); then
    local prev=${sizes[-2]} growth limit
    growth=$(ratio "${time_ns[pair,$last]}" "${time_ns[pair,$prev]}")
    limit=$(calc "%.1f" "1.1 * $last / $prev")
    say "$(verdict "$growth <= $limit") linear growth: mus+t2mf at $last is $growth x its time at $prev (limit $limit x)"
  fi
  local small=${rss_kb[mus,$first]} large=${rss_kb[mus,$last]}
  say "$(verdict "($large - $small <= 1024 && $small - $large <= 1024) || ($large <= 1.1 * $small && $small <= 1.1 * $large)")" \
    "mus peak memory the same at $first and $last notes ($small KB vs $large KB)"
  say "$(verdict "${rss_kb[t2mf,$last]} * 1024 <= 3 * ${track_bytes[$last]}") t2mf peak memory at most 3 x the largest" \
    "track's event text at $last notes (${rss_kb[t2mf,$last]} KB vs $(calc "%.0f" "${track_bytes[$last]} / 1024") KB)"
  if ((${#abc_fail_sizes[@]} == 0)); then
    say "note: abc2midi converted every size up to $last notes"
  else
    say "note: abc2midi failed at: ${abc_fail_sizes[*]} notes"
  fi
  for s in "${sizes[@]}"; do
    [[ "${same[$s]}" != *DIFFERENT* ]] || say "FAIL t2mf's MIDI differs at $s notes: ${same[$s]}"
  done
}

# One line per size for pasting: medians in ms, peak RSS in MB.
print_summary() {
  local s
  say ""
  say "== summary (median ms; peak RSS MB)"
  say "| notes | mus | t2mf | mus+t2mf | floor mus+t2mf | csvmidi | abc2midi | mus RSS | t2mf RSS |"
  say "|---|---|---|---|---|---|---|---|---|"
  for s in "${sizes[@]}"; do
    local abc="failed"
    [ "${abc_ok[$s]}" = yes ] && abc=$(ms "${time_ns[abc2midi,$s]}")
    say "| $s | $(ms "${time_ns[mus,$s]}") | $(ms "${time_ns[t2mf,$s]}") |" \
      "$(ms "${time_ns[pair,$s]}") | $(ms "${time_ns[floor_pair,$s]}") |" \
      "$(ms "${time_ns[csvmidi,$s]}") | $abc | $(calc "%.1f" "${rss_kb[mus,$s]} / 1024") |" \
      "$(calc "%.1f" "${rss_kb[t2mf,$s]} / 1024") |"
  done
}

# ---------------------------------------------------------------------------
# The command-line mode: `mus SCORE... -o OUT.mid`, the whole conversion in
# one process. Not built yet; once it is, this function times it at every
# size as one more job of time_jobs (stdin /dev/null, the scores of
# "${scores[@]}" in order, -o "$dir/cli.mid"), prints its row and its ratio
# to abc2midi in print_table, adds the target "at most 0.5 x abc2midi's time
# at every size from 1,000 to 1,000,000 notes" to report_targets, and checks
# its MIDI file against the dialogue's (cmp) and csvmidi's (check_same_midi).
time_command_line_mode() {
  say "note: the command-line mode (mus SCORE... -o OUT.mid) is not timed: not built yet"
}

# `mus --each` over 10,000 small scores against abc2midi over the same
# tunes, both using every processor (so not pinned). Runs once mus has
# --each; the target is at most 0.5 x abc2midi's time.
time_each_mode() {
  local help
  help=$("$bin/mus" --help 2>&1 || true)
  if [[ "$help" != *--each* ]]; then
    say "note: mus --each over 10,000 scores is not timed: not built yet"
    return
  fi
  local count=10000 notes=100 each="$work/each"
  generate_small_scores "$count" "$notes" "$each"
  local start end mus_ns abc_ns
  start=$(date +%s%N)
  # The command as the command-line mode is meant to take it; adjust here
  # if its options come out otherwise.
  "$bin/mus" --each -q "$each"/scores/*.MUS >/dev/null 2>"$work/each.err" ||
    { say "mus --each failed:"; head "$work/each.err"; return; }
  end=$(date +%s%N)
  mus_ns=$((end - start))
  start=$(date +%s%N)
  (cd "$each/tunes" && printf '%s\n' ./*.abc | xargs -P"$(nproc)" -n 1 abc2midi >/dev/null 2>&1) || true
  end=$(date +%s%N)
  abc_ns=$((end - start))
  say ""
  say "== mus --each over $count scores of $notes notes, $(nproc) processors"
  say "  mus --each $(ms "$mus_ns") ms, xargs -P$(nproc) -n 1 abc2midi $(ms "$abc_ns") ms"
  say "$(verdict "$mus_ns <= 0.5 * $abc_ns") mus --each at most 0.5 x abc2midi's time" \
    "($(ratio "$mus_ns" "$abc_ns") x)"
  rm -rf "$each"
}

# COUNT single-voice scores of NOTES notes each as OUT/scores/Snnnnn.MUS and
# the same tunes as OUT/tunes/Snnnnn.abc, seeds BENCH_SEED + n.
generate_small_scores() {
  local count=$1 notes=$2 out=$3
  mkdir -p "$out/scores" "$out/tunes" "$out/parts"
  seq 1 "$count" | xargs -P"$(nproc)" -I{} sh -c '
    name=S$(printf %05d "$1") part="$4/parts/$1"
    "$2" "$3" "$(($5 + $1))" "$part" >/dev/null &&
      mv "$part/drive/MELDAK/V01.MUS" "$4/scores/$name.MUS" &&
      mv "$part/tune.abc" "$4/tunes/$name.abc" && rm -rf "$part"' \
    _ {} "$bin/generate_score" "$notes" "$out" "$seed"
  rm -rf "$out/parts"
}
# ---------------------------------------------------------------------------

run_microbenchmarks() {
  local program
  say ""
  say "== micro-benchmarks of mus's hot paths"
  for program in runtime_bench score_bench eventtext_bench; do
    "$bin/$program" --benchmark_min_time=0.05 2>/dev/null
  done
}

declare -A samples peak_kb failed time_ns rss_kb abc_ok abc_note
declare -A tracks text_bytes echo_bytes midi_bytes track_bytes same
abc_fail_sizes=() scores=() pin=()

install_packages
build_programs
choose_processor
say "timing sizes: ${sizes[*]} (seed $seed, median of $runs alternated runs, $cpu_note," \
  "files in $tmp_root, $(stat -f -c %T "$tmp_root"))"
for size in "${sizes[@]}"; do run_size "$size"; done
report_targets
time_command_line_mode
time_each_mode
print_summary
run_microbenchmarks
