// Encoder presets: a name selects a built-in option set or a preset file of
// "name=value" lines (the ffmpeg tool's .ffpreset files).
#pragma once

#include <string>

#include "engine/av_helpers.h"

// Resolves preset for the encoder named codecName: the built-in set of that
// name, else an existing file of that path, else "<codec>-<name>.ffpreset" or
// "<name>.ffpreset" in $FFMPEG_DATADIR, ~/.ffmpeg and /usr/share/ffmpeg.
// Appends its options to *out. False with *error set: the preset-not-found
// message, or a line that is not "name=value".
bool ResolvePreset(const std::string& preset, const std::string& codecName, av::OptionList* out,
                   std::string* error);
