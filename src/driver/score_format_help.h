// The short guide to the score format that "mus --help" ends with: enough
// to write a first score without the manual. Requires nothing.
#pragma once

namespace mus {

// Begins with an empty line because --help prints it straight after the usage. The two spaces
// before each sample are the guide's indent and not part of the score, so columns count from the
// character after them. In L08O4C the length code 08 is in columns 2-3, the octave 4 in column 5
// and the pitch C in column 6; in MLL04O5CMN the two marks move the code to columns 4-5 and the
// octave to column 7.
inline constexpr const char* kScoreFormatHelp =
    "\n"
    "Score files, one voice each (lines end in CR LF or LF; columns count from 1):\n"
    "  1       120    header: the bar length in whole notes in the first 5\n"
    "                 characters (1 is 4/4), the tempo field in the last 8\n"
    "                 (the division is twice it)\n"
    "  - MORNING      prelude: empty lines and lines that start with - + # or b\n"
    "  L08O4C         L note: L, the length code in columns 2-3, O, the octave\n"
    "                 digit in column 5, then the pitch; it sounds for nine\n"
    "                 tenths of its length\n"
    "  MLL04O5CMN     M legato note: M and two marks, the length code in\n"
    "                 columns 4-5, O, the octave in column 7, the pitch, two\n"
    "                 marks; it holds until the next note, and a next line of\n"
    "                 the same pitch is tied to it\n"
    "  P04            rest: P and the length code in the last 2 characters\n"
    "  END            the end of the voice\n"
    "Length codes: 01 whole, 02 half, 04 quarter, 08, 16, 32, 64; 03, 06, 12,\n"
    "24, 48 the triplets of 02 to 32. A \".\" after the pitch dots the note\n"
    "(L08O4A. is a dotted eighth).\n"
    "Pitches: C D E F G A B, each # or + after it a sharp, each - or b a flat\n"
    "(L04O4F#, L04O4B-, L04O4Eb); octave 4 is that of middle C (L04O4C is\n"
    "MIDI note 60). The manual, mus(1), has the whole format.\n";

}  // namespace mus
