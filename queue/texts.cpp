/*
 * Formats times, sizes and list positions as the queue's column texts, and parses the choice
 * string back into its six positions.
 */
#include "queue/texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace queue {

std::string SecToDate(int64_t s) {
  // Negative seconds show as "00:00:00"; 3725 s gives "01:02:05".
  if (s < 0) s = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", static_cast<int>((s / 3600) % 24),
                static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
  return buf;
}

std::string SizeText(int64_t bytes) {
  // Hundredths of a megabyte; nearbyint rounds half to even in the default mode.
  const auto hundredths = static_cast<int64_t>(std::nearbyint(bytes / 1024.0 / 1024.0 * 100.0));
  std::string text = std::to_string(hundredths / 100);
  const int frac = static_cast<int>(hundredths % 100);
  // Trailing zeros are dropped: 150 hundredths give "1.5", 105 give "1.05", 100 give "1".
  if (frac != 0) {
    text += '.';
    text += char('0' + frac / 10);
    if (frac % 10) text += char('0' + frac % 10);
  }
  return text + "MB";
}

std::string DurationText(int64_t us) { return us > 0 ? SecToDate(us / 1000000) : "N/A"; }

std::string PositionText(int p) { return (p < 10 ? "0" : "") + std::to_string(p); }

std::string BuildChoiceString(const std::array<int, 6>& positions) {
  std::string s;
  for (int p : positions) s += PositionText(p);
  return s;
}

bool ParseChoiceString(const std::string& text, std::array<int, 6>& positions) {
  // The text must be exactly 12 characters, and each pair must read fully as a non-negative
  // number: "07" passes, "-1" fails.
  if (text.size() != 12) return false;
  for (int i = 0; i < 6; ++i) {
    const char* first = text.data() + 2 * i;
    int v = 0;
    auto [p, ec] = std::from_chars(first, first + 2, v);
    if (ec != std::errc() || p != first + 2 || v < 0) return false;
    positions[i] = v;
  }
  return true;
}

}  // namespace queue
