// The texts the queue shows for times, sizes and choices.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace queue {

// Whole seconds as "hh:mm:ss"; hours wrap at 24 (90000 s -> "01:00:00").
std::string SecToDate(int64_t seconds);
// Bytes as megabytes rounded to two decimals (ties to even), shortest form,
// followed by "MB": 1048576 -> "1MB", 1572864 -> "1.5MB", 1000000 -> "0.95MB".
std::string SizeText(int64_t bytes);
// The duration column: SecToDate of whole seconds, or "N/A" when unknown.
std::string DurationText(int64_t microseconds);

// A list position as two digits ("07", "12"); -1 gives "0-1".
std::string PositionText(int position);
// Six list positions (resolution, video bit rate, audio bit rate, scaling,
// frame rate, sample rate) as two digits each; -1 gives "0-1".
std::string BuildChoiceString(const std::array<int, 6>& positions);
// The six positions back, or false when the text is not six two-digit numbers.
bool ParseChoiceString(const std::string& text, std::array<int, 6>& positions);

}  // namespace queue
