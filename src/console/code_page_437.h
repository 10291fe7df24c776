// Code page 437, the character set of the DOS screen: the character each byte
// showed as, and the byte of each such character. Needs nothing but the table.
#pragma once

#include <optional>
#include <string_view>

namespace mus {

// The Unicode character that `byte` showed as on the screen. Control bytes
// have glyphs of their own there (0x01 is ☺, 0x1B is ←, 0x7F is ⌂). The
// screen left the cell of 0x00 empty; its character is U+2007 FIGURE SPACE, a
// blank one column wide that is not the blank of byte 32 (nor the no-break
// space of 0xFF), so that every byte has a character of its own and typing
// a blank still gives byte 32.
char32_t Cp437Character(unsigned char byte);

// Cp437Character(byte) encoded in UTF-8.
std::string_view Cp437Utf8(unsigned char byte);

// The byte that shows as `character`; none for a character outside the table.
std::optional<unsigned char> Cp437Byte(char32_t character);

}  // namespace mus
