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
  ninja -C "$build" mus t2mf generate_score io_floor time_run empty_program runtime_bench \
    score_bench eventtext_bench >"$work/ninja.log" 2>&1 || { tail -40 "$work/ninja.log"; exit 1; }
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

# An answer of blanks only is the empty answer: the dialogue's default.
blank() { [[ "$1" =~ ^\ *$ ]]; }

# The command line that gives the answers of ANSWERS_FILE (score names up to
# a blank one or the 19th, the MIDI name, the tempo, then channel, program, octave shift
# and volume for each score) into cli_args: a blank answer is no option, as
# the options' defaults are the dialogue's (-c the track number; -p, -s and
# -v carried from the score before); any other answer is its option, given
# before its score. The MIDI name is not needed: -o names the file.
command_line_args() {
  local answers=() names=() i=0 track
  mapfile -t answers <"$1"
  while ((i < 19)) && ! blank "${answers[i]:-}"; do
    names+=("${answers[i]}")
    i=$((i + 1))
  done
  # The dialogue asks for 19 names at most, and no blank one after them.
  ((i == 19)) || i=$((i + 1))
  i=$((i + 1))
  cli_args=()
  blank "${answers[i]:-}" || cli_args+=(-t "${answers[i]}")
  i=$((i + 1))
  for track in "${names[@]}"; do
    blank "${answers[i]:-}" || cli_args+=(-c "${answers[i]}")
    blank "${answers[i + 1]:-}" || cli_args+=(-p "${answers[i + 1]}")
    blank "${answers[i + 2]:-}" || cli_args+=(-s "${answers[i + 2]}")
    blank "${answers[i + 3]:-}" || cli_args+=(-v "${answers[i + 3]}")
    cli_args+=("$dir/drive/MELDAK/$track.MUS")
    i=$((i + 4))
  done
}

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
jobs=(mus floor_mus t2mf floor_t2mf pair floor_pair cli csvmidi abc2midi)

# One run of one job at the current size.
#   mus, t2mf:  each program alone; mus runs /bin/true as its converter.
#   pair:       the dialogue as a user runs it, mus starting t2mf itself.
#   floor_*:    io_floor moving the same bytes, starting the same programs.
#   cli:        the command-line mode, `mus OPTIONS SCORE... -o FILE`, the
#               conversion in one process (options from command_line_args).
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
    cli) timed cli /dev/null "$bin/mus" "${cli_args[@]}" -o "$dir/cli.mid" ;;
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
  print_row "mus SCORE... -o (cli)" cli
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
  [ "${abc_ok[$size]}" = yes ] &&
    say "  cli / abc2midi        = $(ratio "${time_ns[cli,$size]}" "${time_ns[abc2midi,$size]}")"
  say "  cli / (mus+t2mf)      = $(ratio "${time_ns[cli,$size]}" "$pair")"
  say "  / floor: mus+t2mf $(ratio "$pair" "${time_ns[floor_pair,$size]}")," \
    "mus $(ratio "${time_ns[mus,$size]}" "${time_ns[floor_mus,$size]}")," \
    "t2mf $(ratio "${time_ns[t2mf,$size]}" "${time_ns[floor_t2mf,$size]}")"
  say "  t2mf peak RSS / largest track text = $(calc "%.2f" "${rss_kb[t2mf,$size]} * 1024 / ${track_bytes[$size]}")"
  say "  output check (midicsv of t2mf's MIDI vs csvmidi's): ${same[$size]}"
  say "  output check (cli's MIDI vs the dialogue's, byte for byte): ${cli_same[$size]}"
}

run_size() {
  size=$1 dir="$work/$size"
  "$bin/generate_score" "$size" "$seed" "$dir"
  scores=("$dir"/drive/MELDAK/V*.MUS)
  command_line_args "$dir/answers.txt"
  failed=() samples=() peak_kb=()
  measure_outputs
  time_jobs
  check_abc2midi
  tracks[$size]=$(summary_value "$dir" voices)
  track_bytes[$size]=$(largest_track_bytes "$dir/drive/MELDAK/V01.TXT")
  same[$size]=$(check_same_midi "$dir/t2mf.mid" "$dir/csvmidi.mid")
  cmp -s "$dir/t2mf.mid" "$dir/drive/MELDAK/V01.MID" ||
    same[$size]="${same[$size]}; DIFFERENT from the dialogue's own MIDI file"
  cli_same[$size]=$(check_cli_midi)
  print_table
  rm -rf "$dir"
}

# The command-line mode's MIDI file against the dialogue's (mus starting
# t2mf) byte for byte, and through midicsv against csvmidi's.
check_cli_midi() {
  local dialogue="$dir/drive/MELDAK/$(summary_value "$dir" midi_name).MID"
  if [ ! -s "$dir/cli.mid" ]; then
    echo "DIFFERENT: no MIDI file"
  elif cmp -s "$dir/cli.mid" "$dialogue"; then
    echo "identical ($(stat -c %s "$dir/cli.mid") bytes)"
  else
    echo "DIFFERENT: $(cmp "$dir/cli.mid" "$dialogue" 2>&1 | head -1);" \
      "vs csvmidi's: $(check_same_midi "$dir/cli.mid" "$dir/csvmidi.mid" 2>/dev/null)"
  fi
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
  pair_target 1000 1
  pair_target 10000 0.6
  pair_target 100000 0.4
  pair_target 1000000 0.4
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
  say "| notes | mus | t2mf | mus+t2mf | floor mus+t2mf | cli | csvmidi | abc2midi | mus RSS | t2mf RSS | cli RSS |"
  say "|---|---|---|---|---|---|---|---|---|---|---|"
  for s in "${sizes[@]}"; do
    local abc="failed"
    [ "${abc_ok[$s]}" = yes ] && abc=$(ms "${time_ns[abc2midi,$s]}")
    say "| $s | $(ms "${time_ns[mus,$s]}") | $(ms "${time_ns[t2mf,$s]}") |" \
      "$(ms "${time_ns[pair,$s]}") | $(ms "${time_ns[floor_pair,$s]}") |" \
      "$(ms "${time_ns[cli,$s]}") | $(ms "${time_ns[csvmidi,$s]}") | $abc |" \
      "$(calc "%.1f" "${rss_kb[mus,$s]} / 1024") | $(calc "%.1f" "${rss_kb[t2mf,$s]} / 1024") |" \
      "$(calc "%.1f" "${rss_kb[cli,$s]} / 1024") |"
  done
}

# ---------------------------------------------------------------------------
# The command-line mode, `mus SCORE... -o OUT.mid`: the whole conversion in
# one process. It is the job `cli` of every round (see run_job), on the
# options that give the dialogue's answers; here are its targets: at most
# 0.5 x abc2midi's time at 1,000 notes, 0.4 x at 10,000 and 0.25 x above,
# and at 1,000,000 notes no slower than the dialogue on the same scores.
time_command_line_mode() {
  local s reference cli measured=no
  say ""
  say "== targets of the command-line mode"
  for s in "${sizes[@]}"; do
    ((s >= 1000 && s <= 1000000)) || continue
    measured=yes
    cli=${time_ns[cli,$s]}
    reference=$(abc_reference_ns "$s")
    if [ -z "$reference" ]; then
      say "FAIL no abc2midi time to compare the command-line mode with at $s notes"
      continue
    fi
    local factor=0.25
    ((s > 1000)) || factor=0.5
    ((s > 10000)) || ((s <= 1000)) || factor=0.4
    say "$(verdict "$cli <= $factor * $reference") command-line mode at most $factor x abc2midi's" \
      "time at $s notes ($(ms "$cli") ms vs $(ms "$reference") ms: $(ratio "$cli" "$reference") x)"
  done
  [ "$measured" = yes ] || say "note: no size from 1000 to 1000000 notes measured (BENCH_SIZES)"
  if [[ " ${sizes[*]} " == *" 1000000 "* ]]; then
    cli=${time_ns[cli,1000000]}
    local pair=${time_ns[pair,1000000]}
    say "$(verdict "$cli <= $pair") one piece of 1000000 notes on the command line no slower" \
      "than the dialogue ($(ms "$cli") ms vs $(ms "$pair") ms: $(ratio "$cli" "$pair") x)"
  else
    say "note: 1000000 notes not measured (BENCH_SIZES)"
  fi
  for s in "${sizes[@]}"; do
    [[ "${cli_same[$s]}" != *DIFFERENT* ]] ||
      say "FAIL the command-line mode's MIDI differs from the dialogue's at $s notes: ${cli_same[$s]}"
  done
}

# The start: `mus --version`, a fully static program that does nothing,
# and mus converting a score of 10 notes on the command line; pinned,
# alternated, medians of BENCH_START_RUNS rounds (default 201) after a
# warm-up one. The targets: --version within 0.1 ms of the empty program,
# the conversion within 0.1 ms of --version.
time_start_up() {
  local dir="$work/start" round i job start_runs=${BENCH_START_RUNS:-201}
  "$bin/generate_score" 10 "$seed" "$dir" >/dev/null
  local order=(start_empty start_version start_ten)
  for ((round = 0; round <= start_runs; round++)); do
    for ((i = 0; i < 3; i++)); do
      job=${order[(i + round) % 3]}
      case $job in
        start_empty) timed start_empty /dev/null "$bin/empty_program" ;;
        start_version) timed start_version /dev/null "$bin/mus" --version ;;
        start_ten) timed start_ten /dev/null "$bin/mus" -q "$dir/drive/MELDAK/V01.MUS" -o "$dir/ten.mid" ;;
      esac
    done
    ((round > 0)) || unset 'samples[start_empty]' 'samples[start_version]' 'samples[start_ten]'
  done
  local empty version ten
  empty=$(median "${samples[start_empty]}") version=$(median "${samples[start_version]}")
  ten=$(median "${samples[start_ten]}")
  say ""
  say "== start, $cpu_note, median of $start_runs"
  say "  empty static program      $(ms "$empty") ms"
  say "  mus --version             $(ms "$version") ms"
  say "  mus -q V01.MUS -o (10 notes) $(ms "$ten") ms"
  say "$(verdict "$version <= $empty + 100000") mus --version within 0.1 ms of an empty static" \
    "program ($(calc "%.3f" "($version - $empty) / 1e6") ms more)"
  say "$(verdict "$ten <= $version + 100000") a 10-note conversion within 0.1 ms of mus --version" \
    "($(calc "%.3f" "($ten - $version) / 1e6") ms more)"
  rm -rf "$dir"
}

# The command line on every processor: 1,000,000 notes in 19 voices (the
# most the dialogue takes; voices 17 to 19 answered channels 1 to 3), its
# voices converted side by side, against abc2midi on the same notes. Both
# are not pinned; a warm-up round, then `runs` rounds alternated, medians.
# The MIDI file must be the dialogue's byte for byte (mus starting t2mf),
# and csvmidi's through midicsv. The target: at most 0.1 x abc2midi's time.
time_many_voices() {
  local notes=1000000 voices=19 dir="$work/voices" round i job pin=() abc_note_text=""
  "$bin/generate_score" "$notes" "$seed" "$dir" "$voices"
  command_line_args "$dir/answers.txt"
  local order=(voices_cli voices_abc2midi)
  failed=()
  for ((round = 0; round <= runs; round++)); do
    for ((i = 0; i < 2; i++)); do
      job=${order[(i + round) % 2]}
      case $job in
        voices_cli) timed voices_cli /dev/null "$bin/mus" "${cli_args[@]}" -o "$dir/cli.mid" ;;
        voices_abc2midi)
          timed voices_abc2midi /dev/null abc2midi "$dir/tune.abc" -o "$dir/abc2midi.mid" ;;
      esac
    done
    ((round > 0)) || unset 'samples[voices_cli]' 'samples[voices_abc2midi]'
  done
  [ -z "${failed[voices_cli]:-}" ] || { say "FAIL mus on $voices voices failed:"; cat "$work/voices_cli.err"; return; }
  local cli_ns abc_ns expected
  cli_ns=$(median "${samples[voices_cli]}") abc_ns=$(median "${samples[voices_abc2midi]}")
  expected=$(summary_value "$dir" sounding_notes)
  if [ -n "${failed[voices_abc2midi]:-}" ] || [ ! -s "$dir/abc2midi.mid" ]; then
    abc_note_text="abc2midi FAILED"
  elif (($(sounding_notes "$dir/abc2midi.mid") != expected)); then
    abc_note_text="abc2midi wrote $(sounding_notes "$dir/abc2midi.mid") of $expected notes"
  fi
  MUS_DRIVE_C="$dir/drive" "$bin/mus" <"$dir/answers.txt" >/dev/null 2>"$work/voices_pair.err" || true
  csvmidi "$dir/expected.csv" "$dir/csvmidi.mid"
  local same_dialogue same_csv
  if cmp -s "$dir/cli.mid" "$dir/drive/MELDAK/V01.MID"; then
    same_dialogue="identical ($(stat -c %s "$dir/cli.mid") bytes)"
  else
    same_dialogue="DIFFERENT: $(cmp "$dir/cli.mid" "$dir/drive/MELDAK/V01.MID" 2>&1 | head -1)"
  fi
  same_csv=$(check_same_midi "$dir/cli.mid" "$dir/csvmidi.mid")
  say ""
  say "== $notes notes in $voices voices, command line on $(nproc) processors, not pinned," \
    "median of $runs"
  say "  mus SCORE... -o (cli)  $(ms "$cli_ns") ms ($(per_note_ns "$cli_ns" "$notes") ns per note," \
    "peak RSS ${peak_kb[voices_cli]} KB)"
  say "  abc2midi               $(ms "$abc_ns") ms ${abc_note_text:+($abc_note_text)}"
  say "  output check (cli's MIDI vs the dialogue's, byte for byte): $same_dialogue"
  say "  output check (midicsv of cli's MIDI vs csvmidi's): $same_csv"
  [[ "$same_dialogue$same_csv" != *DIFFERENT* ]] ||
    say "FAIL the command line's MIDI on $voices voices differs"
  # abc2midi loses notes beyond 16 voices: then its time on the same number
  # of notes in 16 voices, from the sizes above, is the one compared with.
  local reference=$abc_ns reference_note="on these voices"
  if [ -n "$abc_note_text" ]; then
    reference=$(abc_reference_ns "$notes")
    reference_note="on $notes notes in 16 voices, as abc2midi lost notes here"
  fi
  if [ -z "$reference" ]; then
    say "FAIL no abc2midi time to compare the command line on $voices voices with"
  else
    say "$(verdict "$cli_ns <= 0.1 * $reference") command line on $voices voices at most 0.1 x" \
      "abc2midi's time $reference_note ($(ms "$cli_ns") ms vs $(ms "$reference") ms:" \
      "$(ratio "$cli_ns" "$reference") x)"
  fi
  rm -rf "$dir"
}

# `mus --each` over 10,000 small scores against abc2midi over the same
# tunes, both on every processor (so not pinned): `-j N` and `-P N` with N
# the processors this script may use. Each writes its MIDI files beside its
# inputs, both in $work, so on the same file system; the old outputs are
# removed before every run, so that both always create their files. A
# warm-up round, then EACH_RUNS alternated rounds; the times are medians.
# The target: at most 0.05 x abc2midi's time.
time_each_mode() {
  local count=10000 notes=100 each="$work/each" processors round mus_ns abc_ns
  processors=$(nproc)
  generate_small_scores "$count" "$notes" "$each"
  local mus_samples="" abc_samples=""
  for ((round = 0; round <= each_runs; round++)); do
    if ((round % 2 == 0)); then
      mus_ns=$(time_each_mus "$each" "$processors") || return 0
      abc_ns=$(time_each_abc2midi "$each" "$processors")
    else
      abc_ns=$(time_each_abc2midi "$each" "$processors")
      mus_ns=$(time_each_mus "$each" "$processors") || return 0
    fi
    ((round > 0)) || continue
    mus_samples+=" $mus_ns" abc_samples+=" $abc_ns"
  done
  local mus_files abc_files
  mus_files=$(find "$each/scores" -name '*.mid' | wc -l)
  abc_files=$(find "$each/tunes" -name '*.mid' | wc -l)
  mus_ns=$(median "$mus_samples") abc_ns=$(median "$abc_samples")
  say ""
  say "== mus --each over $count scores of $notes notes, $processors processors, not pinned," \
    "MIDI files beside the inputs in $tmp_root ($(stat -f -c %T "$tmp_root")), median of $each_runs"
  say "  mus --each -q -j $processors   $(ms "$mus_ns") ms ($mus_files MIDI files;" \
    "$(calc "%.1f" "$mus_ns / ($count * $notes)") ns per note)"
  say "  xargs -P$processors -n 1 abc2midi $(ms "$abc_ns") ms ($abc_files MIDI files;" \
    "$(calc "%.1f" "$abc_ns / ($count * $notes)") ns per note)"
  say "  output check: $(check_each_midi "$each" "$count")"
  say "$(verdict "$mus_ns <= 0.05 * $abc_ns") mus --each at most 0.05 x abc2midi's time" \
    "($(ratio "$mus_ns" "$abc_ns") x)"
  rm -rf "$each"
}

# One run of `mus --each` over the scores of DIR; prints its wall time in ns.
time_each_mus() {
  local start end
  rm -f "$1"/scores/*.mid
  start=$(date +%s%N)
  "$bin/mus" --each -q -j "$2" "$1"/scores/*.MUS >/dev/null 2>"$work/each.err" ||
    { say "FAIL mus --each failed:" >&2; head "$work/each.err" >&2; return 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

# One run of abc2midi over the tunes of DIR, PROCESSORS at once; prints its
# wall time in ns. Its exit status is not looked at: the file count is.
time_each_abc2midi() {
  local start end
  rm -f "$1"/tunes/*.mid
  start=$(date +%s%N)
  (cd "$1/tunes" && printf '%s\n' ./*.abc | xargs -P"$2" -n 1 abc2midi >/dev/null 2>&1) || true
  end=$(date +%s%N)
  echo $((end - start))
}

# Every score of DIR has its MIDI file, and that of the first one is byte for
# byte the dialogue's for the same score (mus with t2mf).
check_each_midi() {
  local dir=$1 count=$2 first="$1/check" files
  files=$(find "$dir/scores" -name '*.mid' | wc -l)
  ((files == count)) || { echo "DIFFERENT: $files MIDI files of $count"; return; }
  mkdir -p "$first/drive/MELDAK"
  cp "$dir/scores/S00001.MUS" "$first/drive/MELDAK/S00001.MUS"
  printf 'S00001\n\n\n\n\n\n\n\n' | MUS_DRIVE_C="$first/drive" "$bin/mus" >/dev/null 2>&1
  if cmp -s "$dir/scores/S00001.mid" "$first/drive/MELDAK/S00001.MID"; then
    echo "$files MIDI files; S00001.mid identical to the dialogue's"
  else
    echo "DIFFERENT: S00001.mid from the dialogue's:" \
      "$(cmp "$dir/scores/S00001.mid" "$first/drive/MELDAK/S00001.MID" 2>&1 | head -1)"
  fi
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
declare -A tracks text_bytes echo_bytes midi_bytes track_bytes same cli_same
abc_fail_sizes=() scores=() pin=() cli_args=()
each_runs=${BENCH_EACH_RUNS:-3}

install_packages
build_programs
choose_processor
say "timing sizes: ${sizes[*]} (seed $seed, median of $runs alternated runs, $cpu_note," \
  "files in $tmp_root, $(stat -f -c %T "$tmp_root"))"
for size in "${sizes[@]}"; do run_size "$size"; done
report_targets
time_command_line_mode
time_start_up
time_many_voices
time_each_mode
print_summary
run_microbenchmarks
