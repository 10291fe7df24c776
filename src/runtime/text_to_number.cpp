#include "runtime/text_to_number.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/run_time_error.h"

namespace mus {

namespace {

constexpr size_t kLookedAt = 255;
constexpr size_t kSignificantDigits = 18;
constexpr long kExponentLimit = 100000;

bool IsSkippedInside(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// What the scan of a number found, before the type mark is checked.
struct Scan {
  double value = 0;
  size_t end = 0;            // first character after the number
  bool whole_digits = true;  // written with digits only: no point, no exponent
  bool any_digit = false;
};

double CheckedMagnitude(long double value, const std::source_location& where) {
  double rounded = static_cast<double>(value);
  if (std::isnan(rounded) || std::fabs(rounded) >= DBL_MAX) throw RunTimeError("Overflow", where);
  return rounded;
}

// mantissa x 10^power, correctly rounded to extended precision. A whole
// number of up to 18 digits is exact in the 64-bit significand as it is.
long double DecimalValue(std::string_view mantissa, long power) {
  if (power >= 0 && mantissa.size() + static_cast<size_t>(power) <= kSignificantDigits) {
    uint64_t whole = 0;
    for (char digit : mantissa) whole = whole * 10 + static_cast<uint64_t>(digit - '0');
    for (long i = 0; i < power; ++i) whole *= 10;
    return static_cast<long double>(whole);
  }
  std::string exact = std::string(mantissa) + "e" + std::to_string(power);
  return std::strtold(exact.c_str(), nullptr);
}

// &H (hexadecimal), &O and "&" + digit (octal): a whole number, taken as a
// signed 16-bit number when it fits in 16 bits. `i` stands on the "&".
Scan ScanRadixNumber(std::string_view text, size_t i, const std::source_location& where) {
  Scan scan;
  ++i;
  int radix = 8;
  if (i < text.size() && (Upper(text[i]) == 'H' || Upper(text[i]) == 'O')) {
    radix = Upper(text[i]) == 'H' ? 16 : 8;
    ++i;
  }
  long double value = 0;
  for (; i < text.size(); ++i) {
    char c = Upper(text[i]);
    int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (digit >= radix) break;
    value = value * radix + digit;
    scan.any_digit = true;
  }
  if (value <= 65535 && value >= 32768) value -= 65536;
  scan.value = CheckedMagnitude(value, where);
  scan.end = i;
  return scan;
}

// A decimal number: sign, digits with one point, exponent E or D. Blanks,
// tabs, line feeds and carriage returns inside it are skipped.
Scan ScanDecimalNumber(std::string_view text, size_t i, const std::source_location& where) {
  Scan scan;
  auto skip = [&] {
    while (i < text.size() && IsSkippedInside(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  char digits[kSignificantDigits];  // the significant digits that count
  size_t digit_count = 0;
  long power = 0;  // the value is mantissa x 10^power
  bool seen_point = false;
  for (skip(); i < text.size(); ++i, skip()) {
    char c = text[i];
    if (c == '.') {
      if (seen_point) break;
      seen_point = true;
      scan.whole_digits = false;
      continue;
    }
    if (!IsDigit(c)) break;
    scan.any_digit = true;
    if (digit_count == 0 && c == '0') {
      if (seen_point) --power;
    } else if (digit_count < kSignificantDigits) {
      digits[digit_count++] = c;
      if (seen_point) --power;
    } else if (!seen_point) {
      ++power;
    }
  }
  if (i < text.size() && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
    scan.whole_digits = false;
    ++i;
    skip();
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    long exponent = 0;
    for (skip(); i < text.size() && IsDigit(text[i]); ++i, skip()) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentLimit);
    }
    power += negative_exponent ? -exponent : exponent;
  }
  scan.end = i;
  if (digit_count == 0) {
    scan.value = negative ? -0.0 : 0.0;
  } else {
    long double magnitude = DecimalValue(std::string_view(digits, digit_count), power);
    scan.value = CheckedMagnitude(negative ? -magnitude : magnitude, where);
  }
  return scan;
}

// "#" and "!" after a number change nothing; "%" asks for a 16-bit and "&"
// for a 32-bit whole number written with digits only.
size_t TakeTypeMark(std::string_view text, size_t start, const Scan& scan,
                    const std::source_location& where) {
  if (scan.end == start || scan.end >= text.size()) return scan.end;
  char mark = text[scan.end];
  if (mark == '#' || mark == '!') return scan.end + 1;
  if (mark != '%' && mark != '&') return scan.end;
  double low = mark == '%' ? INT16_MIN : INT32_MIN;
  double high = mark == '%' ? INT16_MAX : INT32_MAX;
  if (!scan.any_digit || !scan.whole_digits || scan.value < low || scan.value > high) {
    throw RunTimeError("Type mismatch", where);
  }
  return scan.end + 1;
}

}  // namespace

NumberReading ReadNumber(std::string_view text, std::source_location where) {
  // A text of a few plain digits, as score fields are, is its whole number.
  if (!text.empty() && text.size() <= kSignificantDigits &&
      std::all_of(text.begin(), text.end(), IsDigit)) {
    uint64_t whole = 0;
    for (char digit : text) whole = whole * 10 + static_cast<uint64_t>(digit - '0');
    return {static_cast<double>(whole), text.size()};
  }
  text = text.substr(0, kLookedAt);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  Scan scan = (i < text.size() && text[i] == '&') ? ScanRadixNumber(text, i, where)
                                                  : ScanDecimalNumber(text, i, where);
  return {scan.value, TakeTypeMark(text, i, scan, where)};
}

double TextToNumber(std::string_view text, std::source_location where) {
  return ReadNumber(text, where).value;
}

}  // namespace mus
