#!/bin/bash
# Writes cmake/hot_functions.txt: the functions that a start and a small
# conversion of mus and t2mf run, most urgent first, for the linker to place
# side by side (static_runtime.cmake). A page of code is mapped on first use,
# a few pages at a time; with the code of a small run gathered in a few
# places instead of spread over the whole program, far fewer are.
#
# usage: cmake/hot_functions.sh BUILD_DIR
# BUILD_DIR holds bin/mus, bin/t2mf and bin/generate_score (a -DMUS_BENCH=ON
# build). Runs each program one instruction at a time (trace_functions.cpp),
# which tells every function a run enters, in the order it first does.
# It takes several minutes and needs python3, a C++ compiler and ptrace.
# Rerun it when the code of a start or of a small conversion changes much;
# a name that is gone is ignored by the linker, a new one is placed as if
# the list did not name it (slower to start, never wrong).
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
list=$here/hot_functions.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++20 "$here/trace_functions.cpp" -o "$work/trace_functions"

traces=0
# Runs a program traced into the next file of `work`/trace.N.
run() {
  "$work/trace_functions" "$work/trace.$traces" "$@" >/dev/null 2>&1 || true
  traces=$((traces + 1))
}

"$bin/generate_score" 10 1 "$work/ten" >/dev/null
"$bin/generate_score" 1000 1 "$work/k1" >/dev/null
"$bin/generate_score" 2000 1 "$work/v4" 4 >/dev/null
ten=$work/ten/drive/MELDAK/V01.MUS
mkdir -p "$work/each/in" "$work/each/out"
for i in 1 2 3 4; do cp "$ten" "$work/each/in/S$i.MUS"; done

run "$bin/mus" --version
run env -C "$work" "$bin/mus" -q ten/drive/MELDAK/V01.MUS -o ten.mid
# Again, now replacing the file: the replacing writer's code comes before the
# warnings' that -q leaves out.
run env -C "$work" "$bin/mus" -q ten/drive/MELDAK/V01.MUS -o ten.mid
# What a longer voice adds, still before the warnings.
run "$bin/mus" -q "$work/k1/drive/MELDAK/V01.MUS" -o "$work/k1.mid"
run env -C "$work" "$bin/mus" ten/drive/MELDAK/V01.MUS -o ten.mid
run "$bin/mus" -q "$ten" -o "$work/ten2.mid"
run "$bin/mus" "$ten" -o /dev/null
run "$bin/mus" "$work/k1/drive/MELDAK/V01.MUS" -o "$work/k1.mid"
run "$bin/mus" "$work/v4"/drive/MELDAK/V0?.MUS -o "$work/v4.mid"
run "$bin/mus" --each -q -d "$work/each/out" "$work/each/in"/*.MUS
run "$bin/mus" --each -d "$work/each/out" "$work/each/in"/*.MUS
run "$bin/mus" "$ten" --events "$work/ten.txt" -o /dev/null
run env -C "$work/k1/drive" COMSPEC=/bin/true "$bin/mus" <"$work/k1/answers.txt"
mus_traces=$traces
run "$bin/t2mf" --version
run "$bin/t2mf" "$work/ten.txt" "$work/ten2.mid"

# The function that holds each address, in order of first use, for each
# program (their code differs); a name is listed once.
functions() {
  local program=$1
  shift
  nm -nS --defined-only "$program" | grep -E ' [tTW] ' >"$work/symbols"
  python3 - "$work/symbols" "$@" <<'PYTHON'
import bisect, sys
starts, ends, names = [], [], []
for line in open(sys.argv[1]):
    fields = line.split()
    if len(fields) == 4:
        starts.append(int(fields[0], 16)); ends.append(starts[-1] + int(fields[1], 16))
        names.append(fields[3])
for trace in sys.argv[2:]:
    for line in open(trace):
        address = int(line, 16)
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < ends[i]:
            print(names[i])
PYTHON
}

# After the code, the small variables: a start touches many of them, and
# packed together they take a few pages rather than one each.
small_variables() {
  nm -S --defined-only "$bin/mus" "$bin/t2mf" | awk 'NF == 4 && $3 ~ /^[bBdD]$/' |
    while read -r _ size _ name; do (((16#$size) <= 1024)) && echo "$name"; done
}

# The constant tables a small conversion reads outside the pages of
# read-only data that a start maps anyway (found as the faults on read-only
# data of `mus -q` on ten notes, perf record -e page-faults -d): listed, they
# go to the front of that data.
small_tables() {
  nm --defined-only "$bin/mus" "$bin/t2mf" | awk 'NF == 3 { print $3 }' |
    grep -E '(11kDigitPairsE|10__fast_bkt|11kEndOfTrackE)$' | sort -u
}

{
  for ((i = 0; i < traces; i++)); do
    functions "$bin/$( ((i < mus_traces)) && echo mus || echo t2mf)" "$work/trace.$i"
  done
  small_variables
  small_tables
} | awk '!seen[$0]++' >"$list"
echo "$(wc -l <"$list") names in $list"
