/*
 * Range-checks a value before PutVarLen encodes it for a string, and decodes quantities byte by
 * byte.
 */
#include "t2mf/var_len.h"

namespace t2mf {

bool AppendVarLen(uint32_t value, std::string& out) {
  if (value > kMaxVarLen) {
    return false;
  }
  char bytes[kMaxVarLenSize];
  // PutVarLen stores four bytes whatever the length, so only those before the end it returns are
  // kept.
  out.append(bytes, static_cast<size_t>(PutVarLen(value, bytes) - bytes));
  return true;
}

bool ReadVarLen(std::string_view& input, uint32_t& value) {
  uint32_t result = 0;
  for (size_t i = 0; i < input.size() && i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(input[i]);
    result = (result << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      input.remove_prefix(i + 1);
      value = result;
      return true;
    }
  }
  return false;
}

}  // namespace t2mf
