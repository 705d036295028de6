/*
 * Tests how the skin setting is read, parsed and chosen, together with the process-wide skin state
 * in skins. That state outlives each case, so every case first applies a known index.
 * ParseSkinIndex accepts only whole decimal numbers in int range. ReadStoredSkin applies a stored
 * in-range index. It writes and applies 0 for a missing or unparsable value, leaves both skin and
 * file alone for a number outside 0 to 6, and writes 0 without changing the skin when there is no
 * file. ChooseSkin asks a callback, starting from the index in force, and stores whatever index is
 * in force afterwards. A failed write throws IniWriteError only after the skin has been applied.
 */
#include "settings/skin_setting.h"

#include <gtest/gtest.h>

#include <QString>

#include "settings/skins.h"
#include "tests/support/temp_dir.h"

using namespace settings;

namespace {

// The stored value of SetSkin, or "<none>".
std::string Stored(const IniFile& ini) { return ini.ReadString("Skin", "SetSkin", "<none>"); }

// Each case starts from the state of a fresh start: index 1 in force.
void FreshStart() { ASSERT_TRUE(skins::ApplySkin(skins::kInitialSkin)); }

}  // namespace

// Accepts an optional sign and leading zeros; rejects empty text, trailing characters, hex,
// exponents, decimals, inner blanks, and 99999999999, which exceeds the int maximum 2147483647.
TEST(SkinSetting, ParsesOnlyDecimalIntegers) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},         {"3", 3},          {"+2", 2},          {"-1", -1},          {"9", 9},
      {"007", 7},       {"", std::nullopt}, {"abc", std::nullopt}, {"3a", std::nullopt}, {"1e3", std::nullopt},
      {"0x3", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"+-3", std::nullopt},
      {"3.0", std::nullopt}, {"99999999999", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSkinIndex(c.text), c.value);
  }
}

TEST(SkinSetting, StartUpReadCoversEveryKindOfStoredValue) {
  struct Case {
    const char* file;     // nullptr: no option.ini at all
    int index;            // in force afterwards
    const char* stored;   // SetSkin afterwards
  } cases[] = {
      {nullptr, 1, "0"},                              // no file: 0 written, index 1 stays
      {"[Skin]\nSetSkin=3\n", 3, "3"},                // "银河战甲"
      {"[Skin]\nSetSkin=0\n", 0, "0"},
      {"[Skin]\nSetSkin=6\n", 6, "6"},
      {"[sKiN]\nsetskin=5\n", 5, "5"},                // sections and keys ignore case
      {"[OutPath]\nOutPath=/x\n", 0, "0"},            // key missing
      {"[Skin]\nSetSkin=\n", 0, "0"},                 // empty
      {"[Skin]\nSetSkin=Error\n", 0, "0"},
      {"[Skin]\nSetSkin=9\n", 1, "9"},                // outside 0..6: skin stays, file keeps it
      {"[Skin]\nSetSkin=-1\n", 1, "-1"},
      {"[Skin]\nSetSkin=7\n", 1, "7"},
      {"[Skin]\nSetSkin=abc\n", 0, "0"},              // not a number: treated as missing
      {"[Skin]\nSetSkin=2x\n", 0, "0"},
      {"[Skin]\nSetSkin=99999999999\n", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // Resets to the initial skin, index 1, because the previous case changed the global skin.
    FreshStart();
    TempDir dir;
    // A null file gives a path with no option.ini behind it.
    IniFile ini(c.file ? dir.Write("option.ini", c.file) : dir / "option.ini");
    EXPECT_EQ(ReadStoredSkin(ini), c.index);
    EXPECT_EQ(skins::CurrentSkin(), c.index);
    EXPECT_EQ(Stored(ini), c.stored);
  }
}

TEST(SkinSetting, AStoredThreeStartsWithTheGalaxySkin) {
  FreshStart();
  TempDir dir;
  IniFile ini(dir.Write("option.ini", "[OutPath]\nOutPath=/x\n[Skin]\nSetSkin=3\n"));
  ReadStoredSkin(ini);
  EXPECT_EQ(skins::SkinDisplayName(skins::CurrentSkin()), QStringLiteral("银河战甲"));
  // A valid stored value leaves the file byte for byte as it was.
  EXPECT_EQ(TempDir::Read(ini.Path()), "[OutPath]\nOutPath=/x\n[Skin]\nSetSkin=3\n");
}

TEST(SkinSetting, ChoosingWritesTheIndexInForceWhateverTheAnswer) {
  struct Case {
    const char* name;
    std::optional<int> answer;
    int expected;
  } cases[] = {
      {"cancelled", std::nullopt, 4},
      {"confirmed", 6, 6},
      {"confirmed the same", 4, 4},
      {"an index the list does not have", 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 4 is in force and the file holds 9, so each case shows the in-force index replacing
    // the stored value.
    ASSERT_TRUE(skins::ApplySkin(4));
    TempDir dir;
    IniFile ini(dir.Write("option.ini", "[Skin]\nSetSkin=9\n"));
    int asked = -1;
    // The callback records the index it was opened with and returns this case's answer; a null
    // answer means cancelled.
    EXPECT_EQ(ChooseSkin(ini, [&](int current) {
                asked = current;
                return c.answer;
              }),
              c.expected);
    EXPECT_EQ(asked, 4) << "the dialog opens on the index in force";
    EXPECT_EQ(skins::CurrentSkin(), c.expected);
    EXPECT_EQ(Stored(ini), std::to_string(c.expected));
  }
}

TEST(SkinSetting, AWriteThatFailsIsReportedAndTheProgramStillHasALook) {
  FreshStart();
  TempDir dir;
  // A folder that is a file cannot be written into, whatever the rights.
  const auto notAFolder = dir.Write("plain-file", "x");
  IniFile ini(notAFolder / "option.ini");
  // With no file, the read must write 0, and that write fails because the parent is a regular
  // file.
  EXPECT_THROW(ReadStoredSkin(ini), IniWriteError);
  EXPECT_TRUE(skins::IsSkinApplied());
  EXPECT_EQ(skins::CurrentSkin(), 1);
  EXPECT_THROW(ChooseSkin(ini, [](int) { return std::optional<int>(2); }), IniWriteError);
  // ChooseSkin applies the choice before the failing write, so 2 is in force despite the
  // exception.
  EXPECT_EQ(skins::CurrentSkin(), 2) << "the chosen skin shows even though it could not be stored";
}
