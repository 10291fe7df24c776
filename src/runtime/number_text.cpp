#include "runtime/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mus {

namespace {

constexpr int kSignificantDigits = 7;

// A magnitude as digits D and power e: the value is D x 10^e.
struct DecimalDigits {
  std::string digits;
  int exponent;
};

// Rounds the exact magnitude to 7 significant digits, a half away from zero,
// and drops trailing zeros. REQUIRES: magnitude > 0 and finite.
DecimalDigits RoundToSevenDigits(float magnitude) {
  // %.120e prints every float exactly (the longest needs about 105 digits),
  // so the 8th digit alone decides the half-up rounding.
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", static_cast<double>(magnitude));
  std::string all(1, exact[0]);
  const char* point = exact + 2;
  const char* e = std::strchr(exact, 'e');
  all.append(point, e);
  int exponent = std::atoi(e + 1) - (kSignificantDigits - 1);
  std::string digits = all.substr(0, kSignificantDigits);
  if (all[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1000000";
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  return {digits, exponent};
}

std::string FixedForm(const DecimalDigits& d) {
  int n = static_cast<int>(d.digits.size());
  int whole = n + d.exponent;
  if (whole <= 0) return "." + std::string(-whole, '0') + d.digits;
  if (d.exponent >= 0) return d.digits + std::string(d.exponent, '0');
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string ExponentForm(const DecimalDigits& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  int power = static_cast<int>(d.digits.size()) + d.exponent - 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
  return text + tail;
}

}  // namespace

char* WriteOtherNumberText(char* out, float value) {
  std::string text = NumberText(value);
  return std::copy(text.begin(), text.end(), out);
}

void AppendNumberText(std::string& text, float value) {
  char digits[kLongestNumberText];
  text.append(digits, WriteNumberText(digits, value));
}

std::string NumberText(float value) {
  if (value == 0) return "0";
  if (IsPlainWholeNumber(value)) {
    char digits[kLongestNumberText];
    return std::string(digits, WriteWholeNumber(digits, static_cast<int32_t>(value)));
  }
  DecimalDigits d = RoundToSevenDigits(std::fabs(value));
  int n = static_cast<int>(d.digits.size());
  bool fixed = d.exponent >= -7 && d.exponent <= 7 && n + d.exponent <= kSignificantDigits;
  std::string text = fixed ? FixedForm(d) : ExponentForm(d);
  return value < 0 ? "-" + text : text;
}

std::string ShownNumber(float value) {
  std::string text = NumberText(value);
  if (value < 0) return text + " ";
  return " " + text + " ";
}

}  // namespace mus
