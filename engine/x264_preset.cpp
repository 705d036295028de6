#include "engine/x264_preset.h"

namespace {

// Lines the wrapper still takes under their old name keep it; renamed ones
// carry the new name; a flag set becomes one boolean option per flag.
const TX264Line kLines[] = {
    {"coder=1", {{"coder", "cabac"}}},
    // The wrapper no longer reads the loop flag; deblocking on with neutral
    // strengths is what it meant.
    {"flags=+loop", {{"deblock", "0:0"}}},
    {"cmp=+chroma", {{"cmp", "+chroma"}}},
    {"partitions=+parti8x8+parti4x4+partp8x8+partb8x8", {{"partitions", "i8x8,i4x4,p8x8,b8x8"}}},
    {"me_method=hex", {{"motion-est", "hex"}}},
    {"subq=7", {{"subq", "7"}}},
    {"me_range=16", {{"me_range", "16"}}},
    {"g=250", {{"g", "250"}}},
    {"keyint_min=25", {{"keyint_min", "25"}}},
    {"sc_threshold=40", {{"sc_threshold", "40"}}},
    {"i_qfactor=0.71", {{"i_qfactor", "0.71"}}},
    {"b_strategy=1", {{"b_strategy", "1"}}},
    {"qcomp=0.6", {{"qcomp", "0.6"}}},
    {"qmin=10", {{"qmin", "10"}}},
    {"qmax=51", {{"qmax", "51"}}},
    {"qdiff=4", {{"qdiff", "4"}}},
    {"bf=3", {{"bf", "3"}}},
    {"refs=3", {{"refs", "3"}}},
    {"directpred=1", {{"direct-pred", "spatial"}}},
    {"trellis=1", {{"trellis", "1"}}},
    {"flags2=+mixed_refs+wpred+dct8x8+fastpskip",
     {{"mixed-refs", "1"}, {"weightb", "1"}, {"8x8dct", "1"}, {"fast-pskip", "1"}}},
    {"wpredp=2", {{"weightp", "smart"}}},
};

}  // namespace

std::span<const TX264Line> X264DefaultLines() { return kLines; }

av::OptionList X264DefaultOptions() {
  av::OptionList out;
  for (const TX264Line& line : kLines) out.insert(out.end(), line.current.begin(), line.current.end());
  return out;
}
