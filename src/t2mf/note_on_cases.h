// The lines that the fast readings of mus's note-on form are tested on: at
// the edges of every field, and just past them. For the tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "t2mf/event_text_parser.h"
#include "t2mf/note_on_line.h"

namespace t2mf::note_on_cases {

// `line` and its end, then bytes that are no part of it, as a block of text
// holds more lines after it.
inline std::string InBlock(std::string_view line, std::string_view end) {
  return std::string(line) + std::string(end) + std::string(kNoteOnLineReach, '9');
}

// That the general parser reads `line` as `time` and the event `bytes`.
inline void ExpectGeneralParserReads(std::string_view line, uint32_t time, std::string_view bytes) {
  ParsedLine parsed;
  std::string parsed_bytes, error;
  ASSERT_TRUE(ParseLine(line, parsed, parsed_bytes, error)) << line << ": " << error;
  EXPECT_EQ(time, parsed.time) << line;
  EXPECT_EQ(bytes, parsed_bytes) << line;
}

// The lines of mus's form at the edges of every field.
inline constexpr std::string_view kTakenLines[] = {
    "0 On ch=1 note=C0 vol=0",         "9999999 On ch=16 note=G9 vol=127",
    "0000007 On ch=01 note=B#9 vol=1", "5 On ch=9 note=C-1 vol=100",
    "5 On ch=9 note=D+5 vol=64",       "5 On ch=9 note=Eb5 vol=099",
    "5 On ch=10 note=A9 vol=12",       "12345 On ch=2 note=F#4 vol=0",
};

// Just past each edge, and every other spelling: the general scanner's to
// read or refuse.
inline constexpr std::string_view kRefusedLines[] = {
    "10000000 On ch=1 note=C5 vol=1",
    "0 On ch=0 note=C5 vol=1",
    "0 On ch=17 note=C5 vol=1",
    "0 On ch=100 note=C5 vol=1",
    "0 On ch=1 note=G10 vol=1",
    "0 On ch=1 note=Cb0 vol=1",
    "0 On ch=1 note=C100 vol=1",
    "0 On ch=1 note=C##5 vol=1",
    "0 On ch=1 note=H5 vol=1",
    "0 On ch=1 note=c5 vol=1",
    "0 On ch=1 note=60 vol=1",
    "0 On ch=1 note=C vol=1",
    "0 On ch=1 note=C5 vol=128",
    "0 On ch=1 note=C5 vol=1000",
    "0 On ch=1 note=C5 vol=0127",
    "0 On ch=1 note=C5 vol=",
    "0 On ch=1 note=C5 vol=1 ",
    "0 On ch=1 note=C5 vol=100 ",
    "0 On ch=1 note=C5 vol=1\r\r",
    "0 on ch=1 note=C5 vol=1",
    " 0 On ch=1 note=C5 vol=1",
    "0  On ch=1 note=C5 vol=1",
    "0 On ch=1 note=C5  vol=1",
    "0 Off ch=1 note=C5 vol=1",
    "On ch=1 note=C5 vol=1",
    "0 On ch=1 note=C5",
    // Bytes just past '9' are no digits, though they count as 10 on.
    "0 On ch=; note=C5 vol=1",
    "0 On ch=1: note=C5 vol=1",
    "0 On ch=1 note=C: vol=1",
    "0 On ch=1 note=C5 vol=:",
    ":0 On ch=1 note=C5 vol=1",
};

}  // namespace t2mf::note_on_cases
