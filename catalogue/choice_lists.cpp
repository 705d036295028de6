/*
 * Holds the option lists of the format settings as string tables and, for each format code, which
 * list each of the six choices uses and the position it starts at. L resolves list names to kLists
 * entries while kChoices is built at compile time. ChoicesFor finds a code's row, and
 * DefaultChoices turns that row into a ChoiceState of positions and texts. ChoicesAt and
 * StringOrderPositions convert between ChoiceState, indexed by choice kind k, and a six-entry
 * array ordered by kChoiceStringOrder. ListEnabled decides from the code's profile alone.
 */
#include "catalogue/choice_lists.h"

#include <algorithm>

#include "catalogue/profiles.h"

namespace catalogue {
namespace {

// Position 0 keeps the source's size; rows 6, 13 and 14 start at position 4, "320*240", and row 11
// at position 12, "704*480".
constexpr std::string_view kR1[] = {"保持原分辨率", "128*96", "176*144", "240*176", "320*240", "352*240", "352*288", "384*288", "480*480", "480*576", "640*368", "640*480", "704*480", "704*576", "720*480", "720*576", "800*600", "852*480", "1024*768", "1280*720", "1280*1024", "1600*1024", "1600*1200", "1920*1080", "1920*1200", "1920*1440", "2048*1536", "2560*1600"};
// Used only by row 9, which starts here at position 4, "176*144", with kV4 at "128 kbps", kF2 at
// "12", kA2 at "12 kbps" and kS2's only rate.
constexpr std::string_view kR2[] = {"112*96", "128*96", "160*112", "160*120", "176*144", "192*144", "208*176", "220*176", "320*208", "320*224", "320*240"};
// Single-entry lists such as this one, kV6, kF3 and kZ3 give audio-only rows a list for every
// kind, each with 0 as a valid default position.
constexpr std::string_view kR3[] = {"该格式无视频"};
// Rows 300 to 302 start at position 3, "320*240", and rows 303 to 306 at position 6, "640*480".
constexpr std::string_view kR4[] = {"128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "640*480"};
// Rows 308 to 310 start at position 11, "640*480"; row 311 starts at 9, "640*272", and row 312 at
// 3, "320*240".
constexpr std::string_view kR5[] = {"128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "480*320", "480*368", "512*384", "640*272", "640*353", "640*480"};
// Used only by row 1000, which starts at position 4, "320*240".
constexpr std::string_view kR6[] = {"保持原分辨率", "128*96", "176*144", "240*176", "320*240", "352*240", "352*288", "384*288", "480*480", "480*576", "640*368", "640*480", "704*480", "704*576", "720*480", "720*576", "800*600", "852*480", "1024*768"};
// Position 3, "816 kbps", is the default of row 0 among others; position 4, "1200 kbps", is the
// default of rows 5 and 11.
constexpr std::string_view kV1[] = {"128 kbps", "288 kbps", "528 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps"};
constexpr std::string_view kV2[] = {"128 kbps", "288 kbps", "528 kbps", "768 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps"};
constexpr std::string_view kV3[] = {"128 kbps", "288 kbps", "528 kbps", "816 kbps", "1000 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps"};
constexpr std::string_view kV4[] = {"8 kbps", "16 kbps", "24 kbps", "32 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps", "320 kbps", "384 kbps"};
constexpr std::string_view kV5[] = {"128 kbps", "288 kbps", "528 kbps", "600 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps"};
constexpr std::string_view kV6[] = {"无视频"};
// The 300 rows start at positions 2 to 5, "600 kbps" to "1200 kbps"; row 300 starts at 4, "1000
// kbps".
constexpr std::string_view kV7[] = {"192 kbps", "384 kbps", "600 kbps", "768 kbps", "1000 kbps", "1200 kbps", "1500 kbps", "1800 kbps", "2000 kbps"};
// Position 9, "25.00", is the usual default, and position 10, "29.97", is the default of rows 5,
// 11, 1003 and 1004; rows 4 and 8 start at position 0, "保持原帧速率".
constexpr std::string_view kF1[] = {"保持原帧速率", "10.00", "13.00", "15.00", "18.00", "20.00", "23.00", "23.97", "24.00", "25.00", "29.97", "30.00"};
constexpr std::string_view kF2[] = {"1", "2", "3", "5", "10", "12", "15"};
constexpr std::string_view kF3[] = {"无视频"};
constexpr std::string_view kF4[] = {"保持原帧速率", "10.00", "12.00", "15.00", "20.00", "23.98", "24.00", "25.00", "29.97", "30.00"};
// Position 10 is "128 kbps", the default of most rows; row 102 starts at 13, "192 kbps", and row
// 2901 at 8, "96 kbps", with kS1 at position 2, "22050".
constexpr std::string_view kA1[] = {"16 kbps", "24 kbps", "32 kbps", "40 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "112 kbps", "128 kbps", "144 kbps", "160 kbps", "192 kbps", "224 kbps", "256 kbps", "320 kbps"};
constexpr std::string_view kA2[] = {"5 kbps", "6 kbps", "7 kbps", "8 kbps", "10 kbps", "12 kbps"};
// Used only by row 112, which starts at position 4, "7.4 kbps", with kS2's single rate.
constexpr std::string_view kA3[] = {"4.75 kbps", "5.15 kbps", "5.9 kbps", "6.7 kbps", "7.4 kbps", "7.95 kbps", "10.2 kbps", "12.2 kbps"};
constexpr std::string_view kA4[] = {"64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps"};
// Position 4 is "44100" and position 5 is "48000", the two defaults most rows use.
constexpr std::string_view kS1[] = {"11025", "16000", "22050", "32000", "44100", "48000"};
constexpr std::string_view kS2[] = {"8000"};
constexpr std::string_view kS3[] = {"22050", "32000", "44100", "48000"};
// Row 311 starts at position 2, the 16:9 widescreen mode; every other row using this list starts
// at 0.
constexpr std::string_view kZ1[] = {"保持原视频模式", "普通视频4:3模式", "宽屏视频16:9模式", "宽屏视频37:20模式", "宽屏视频47:20模式"};
constexpr std::string_view kZ2[] = {"保持原视频模式", "普通视频4:3模式"};
constexpr std::string_view kZ3[] = {"无视频"};
// Today's formats: picture sizes of 16:9 screens, the constant-quality mode
// of each encoder first (its level in the text), rates of today's cameras,
// Opus's own rates and its one sample rate, lossless sound.
constexpr std::string_view kR7[] = {"保持原分辨率", "426*240", "640*360", "854*480", "1280*720", "1920*1080", "2560*1440", "3840*2160"};
// Position 0 of each list from kV8 to kV11 is the encoder's constant-quality mode, and rows 600 to
// 605 start there.
constexpr std::string_view kV8[] = {"恒定质量 (CRF 28)", "500 kbps", "800 kbps", "1000 kbps", "1500 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "6000 kbps", "8000 kbps"};
constexpr std::string_view kV9[] = {"恒定质量 (CRF 35)", "500 kbps", "800 kbps", "1000 kbps", "1500 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "6000 kbps", "8000 kbps"};
constexpr std::string_view kV10[] = {"恒定质量 (CRF 33)", "500 kbps", "800 kbps", "1000 kbps", "1500 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "6000 kbps", "8000 kbps"};
constexpr std::string_view kV11[] = {"恒定质量 (CRF 23)", "800 kbps", "1000 kbps", "1500 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "6000 kbps", "8000 kbps", "12000 kbps"};
constexpr std::string_view kF5[] = {"保持原帧速率", "15.00", "23.98", "24.00", "25.00", "29.97", "30.00", "50.00", "59.94", "60.00"};
constexpr std::string_view kA5[] = {"32 kbps", "48 kbps", "64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps"};
constexpr std::string_view kA6[] = {"无损压缩"};
// The only sample rate of rows 601, 603, 604 and 606.
constexpr std::string_view kS4[] = {"48000"};
constexpr std::string_view kS5[] = {"保持原采样率", "44100", "48000", "88200", "96000"};

// Maps each list's name to its table for L; every name used in kChoices must appear here, and each
// name appears once, because L takes the first match.
constexpr ChoiceList kLists[] = {
    {"R1", kR1},
    {"R2", kR2},
    {"R3", kR3},
    {"R4", kR4},
    {"R5", kR5},
    {"R6", kR6},
    {"V1", kV1},
    {"V2", kV2},
    {"V3", kV3},
    {"V4", kV4},
    {"V5", kV5},
    {"V6", kV6},
    {"V7", kV7},
    {"F1", kF1},
    {"F2", kF2},
    {"F3", kF3},
    {"F4", kF4},
    {"A1", kA1},
    {"A2", kA2},
    {"A3", kA3},
    {"A4", kA4},
    {"S1", kS1},
    {"S2", kS2},
    {"S3", kS3},
    {"Z1", kZ1},
    {"Z2", kZ2},
    {"Z3", kZ3},
    {"R7", kR7},
    {"V8", kV8},
    {"V9", kV9},
    {"V10", kV10},
    {"V11", kV11},
    {"F5", kF5},
    {"A5", kA5},
    {"A6", kA6},
    {"S4", kS4},
    {"S5", kS5},
};

// A constexpr linear scan that runs while kChoices is built; a name not in kLists gives nullptr.
constexpr const ChoiceList* L(std::string_view name) {
  for (const auto& l : kLists)
    if (l.name == name) return &l;
  return nullptr;
}

// Per format code: resolution, video bit rate, frame rate, audio bit rate,
// sample rate, scaling, each as list and default position.
constexpr FormatChoices kChoices[] = {
    {0, {{{L("R1"), 0}, {L("V1"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {1, {{{L("R1"), 0}, {L("V2"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {2, {{{L("R1"), 0}, {L("V3"), 4}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {3, {{{L("R1"), 0}, {L("V2"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 5}, {L("Z1"), 0}}}},
    {4, {{{L("R1"), 0}, {L("V3"), 4}, {L("F1"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {5, {{{L("R1"), 0}, {L("V1"), 4}, {L("F1"), 10}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {6, {{{L("R1"), 4}, {L("V1"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {7, {{{L("R1"), 0}, {L("V1"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {8, {{{L("R1"), 0}, {L("V1"), 3}, {L("F1"), 0}, {L("A1"), 10}, {L("S1"), 5}, {L("Z1"), 0}}}},
    {9, {{{L("R2"), 4}, {L("V4"), 9}, {L("F2"), 5}, {L("A2"), 5}, {L("S2"), 0}, {L("Z2"), 0}}}},
    {10, {{{L("R1"), 0}, {L("V5"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {11, {{{L("R1"), 12}, {L("V1"), 4}, {L("F1"), 10}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {12, {{{L("R1"), 8}, {L("V1"), 2}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {13, {{{L("R1"), 4}, {L("V1"), 2}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {14, {{{L("R1"), 4}, {L("V1"), 2}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {100, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {101, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {102, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 13}, {L("S1"), 5}, {L("Z3"), 0}}}},
    {103, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 5}, {L("Z3"), 0}}}},
    {104, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 9}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {105, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {106, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 9}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {107, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {108, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {109, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {110, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 13}, {L("S1"), 5}, {L("Z3"), 0}}}},
    {111, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 12}, {L("S1"), 5}, {L("Z3"), 0}}}},
    {112, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A3"), 4}, {L("S2"), 0}, {L("Z3"), 0}}}},
    {300, {{{L("R4"), 3}, {L("V7"), 4}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {301, {{{L("R4"), 3}, {L("V7"), 2}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {302, {{{L("R4"), 3}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {303, {{{L("R4"), 6}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {304, {{{L("R4"), 6}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {305, {{{L("R4"), 6}, {L("V7"), 5}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {306, {{{L("R4"), 6}, {L("V7"), 2}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {307, {{{L("R5"), 6}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {308, {{{L("R5"), 11}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {309, {{{L("R5"), 11}, {L("V7"), 5}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {310, {{{L("R5"), 11}, {L("V7"), 2}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {311, {{{L("R5"), 9}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 2}}}},
    {312, {{{L("R5"), 3}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {313, {{{L("R5"), 6}, {L("V7"), 3}, {L("F4"), 7}, {L("A4"), 2}, {L("S3"), 3}, {L("Z1"), 0}}}},
    {600, {{{L("R7"), 0}, {L("V8"), 0}, {L("F5"), 0}, {L("A1"), 10}, {L("S1"), 5}, {L("Z1"), 0}}}},
    {601, {{{L("R7"), 0}, {L("V8"), 0}, {L("F5"), 0}, {L("A5"), 3}, {L("S4"), 0}, {L("Z1"), 0}}}},
    {602, {{{L("R7"), 0}, {L("V9"), 0}, {L("F5"), 0}, {L("A1"), 10}, {L("S1"), 5}, {L("Z1"), 0}}}},
    {603, {{{L("R7"), 0}, {L("V9"), 0}, {L("F5"), 0}, {L("A5"), 3}, {L("S4"), 0}, {L("Z1"), 0}}}},
    {604, {{{L("R7"), 0}, {L("V10"), 0}, {L("F5"), 0}, {L("A5"), 3}, {L("S4"), 0}, {L("Z1"), 0}}}},
    {605, {{{L("R7"), 0}, {L("V11"), 0}, {L("F5"), 0}, {L("A1"), 10}, {L("S1"), 5}, {L("Z1"), 0}}}},
    {606, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A5"), 4}, {L("S4"), 0}, {L("Z3"), 0}}}},
    {607, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A6"), 0}, {L("S5"), 0}, {L("Z3"), 0}}}},
    {1000, {{{L("R6"), 4}, {L("V1"), 3}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {1001, {{{L("R1"), 0}, {L("V1"), 4}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {1002, {{{L("R1"), 0}, {L("V1"), 4}, {L("F1"), 9}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {1003, {{{L("R1"), 0}, {L("V1"), 4}, {L("F1"), 10}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {1004, {{{L("R1"), 0}, {L("V1"), 4}, {L("F1"), 10}, {L("A1"), 10}, {L("S1"), 4}, {L("Z1"), 0}}}},
    {2900, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 13}, {L("S1"), 5}, {L("Z3"), 0}}}},
    {2901, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 8}, {L("S1"), 2}, {L("Z3"), 0}}}},
    {2902, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
    {2903, {{{L("R3"), 0}, {L("V6"), 0}, {L("F3"), 0}, {L("A1"), 10}, {L("S1"), 4}, {L("Z3"), 0}}}},
};

}  // namespace

// Linear search over kChoices; a code with no row, such as 15 or 200, gives nullptr.
const FormatChoices* ChoicesFor(int formatCode) {
  auto it = std::find_if(std::begin(kChoices), std::end(kChoices),
                         [&](const FormatChoices& c) { return c.formatCode == formatCode; });
  return it == std::end(kChoices) ? nullptr : it;
}

// Only a profile with disableVideo disables lists, and then every list except the audio bit rate
// and the sample rate; a code without a profile enables every list. kChoices is not consulted.
bool ListEnabled(int formatCode, ChoiceKind kind) {
  const Profile* profile = ProfileFor(formatCode);
  const bool audio = profile && profile->disableVideo;
  return !audio || kind == ChoiceKind::AudioBitrate || kind == ChoiceKind::SampleRate;
}

// Code 0 gives positions 0, 3, 9, 10, 4 and 0, with texts "保持原分辨率", "816 kbps", "25.00", "128
// kbps", "44100" and "保持原视频模式"; an unknown code returns the ChoiceState as constructed.
ChoiceState DefaultChoices(int formatCode) {
  ChoiceState state;
  const FormatChoices* c = ChoicesFor(formatCode);
  if (!c) return state;
  for (int k = 0; k < kChoiceKinds; ++k) {
    state.position[k] = c->lists[k].defaultPosition;
    // Relies on each row's default position lying inside its list; nothing checks it here.
    state.text[k] = c->lists[k].list->items[c->lists[k].defaultPosition];
  }
  return state;
}

// Returns false for an unknown code or for any position outside its list; kinds handled before the
// failing entry have already been written into state.
bool ChoicesAt(int formatCode, const std::array<int, 6>& stringOrder, ChoiceState& state) {
  const FormatChoices* c = ChoicesFor(formatCode);
  if (!c) return false;
  for (int i = 0; i < 6; ++i) {
    // Entry i of stringOrder belongs to choice kind kChoiceStringOrder[i], so the caller's order
    // need not match the row's order.
    const int k = static_cast<int>(kChoiceStringOrder[i]);
    const auto& items = c->lists[k].list->items;
    // For a kind whose list is kV1, which holds 8 items, positions 0 to 7 pass, while 8 or -1
    // fail.
    if (stringOrder[i] < 0 || stringOrder[i] >= static_cast<int>(items.size())) return false;
    state.position[k] = stringOrder[i];
    state.text[k] = items[stringOrder[i]];
  }
  return true;
}

// Reverses ChoicesAt's mapping: for a code whose lists hold these positions, ChoicesAt(code,
// StringOrderPositions(s), t) gives t the positions of s for each kind in kChoiceStringOrder. Only
// positions are read, never texts.
std::array<int, 6> StringOrderPositions(const ChoiceState& state) {
  std::array<int, 6> p{};
  for (int i = 0; i < 6; ++i) p[i] = state.position[static_cast<int>(kChoiceStringOrder[i])];
  return p;
}

}  // namespace catalogue
