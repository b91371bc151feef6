// The number-text rule: a sign place, at most 7 significant digits rounded half up
// from the exact binary value, no zero before the point, exponent form beyond.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"

namespace vesk {

std::string format_number(float value) {
  if (value == 0) return " 0";
  std::string out = std::signbit(value) ? "-" : " ";
  if (std::isnan(value)) return out + "NAN";
  if (std::isinf(value)) return out + "INF";

  // A float's exact decimal expansion ends well within 160 digits, so the first
  // eight digits printed here are exact, not rounded by printf.
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.160e", std::fabs(static_cast<double>(value)));
  std::string digits;
  digits += buf[0];
  for (int i = 2; i < 9; ++i) digits += buf[i];  // eight significant digits
  const char* e = std::strchr(buf, 'e');
  int exp10 = std::atoi(e + 1);  // exponent of the first digit

  std::string seven = digits.substr(0, 7);
  if (digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && seven[i] == '9') seven[i--] = '0';
    if (i >= 0) {
      ++seven[i];
    } else {
      seven = "1000000";
      ++exp10;
    }
  }
  while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
  const int n = static_cast<int>(seven.size());
  const int last_exp = exp10 - (n - 1);  // E: exponent of the last digit

  if (last_exp + n <= 7 && -last_exp <= 7) {
    const int before_point = last_exp + n;
    if (before_point >= 1) {
      if (before_point >= n) {
        out += seven;
        out.append(static_cast<size_t>(last_exp), '0');
      } else {
        out += seven.substr(0, static_cast<size_t>(before_point));
        out += '.';
        out += seven.substr(static_cast<size_t>(before_point));
      }
    } else {
      out += '.';
      out.append(static_cast<size_t>(-before_point), '0');
      out += seven;
    }
    return out;
  }
  out += seven[0];
  if (n > 1) {
    out += '.';
    out += seven.substr(1);
  }
  const int x = exp10;
  out += 'E';
  out += x < 0 ? '-' : '+';
  char exp_buf[16];
  std::snprintf(exp_buf, sizeof exp_buf, "%02d", std::abs(x));
  out += exp_buf;
  return out;
}

}  // namespace vesk
