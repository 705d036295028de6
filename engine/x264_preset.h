// The built-in "libx264-default" preset. Its lines were written for an old
// libx264 wrapper; each is applied with the option today's wrapper accepts
// for the same meaning.
#pragma once

#include <span>

#include "engine/av_helpers.h"

struct TX264Line {
  const char* legacy;        // the line as the preset was written
  av::OptionList current;    // the options that carry its meaning today
};

inline constexpr const char* kX264DefaultPreset = "libx264-default";

// Every line of the preset with its mapping, in the preset's order.
std::span<const TX264Line> X264DefaultLines();

// The options to apply, in order.
av::OptionList X264DefaultOptions();
