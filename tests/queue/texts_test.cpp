/*
 * Checks the queue's text helpers: the time and size texts, and the choice string that writes six
 * list positions with two digits each and reads them back.
 */
#include "queue/texts.h"

#include <gtest/gtest.h>

using namespace queue;

TEST(Texts, SecToDateWrapsHoursAtADay) {
  EXPECT_EQ(SecToDate(0), "00:00:00");
  EXPECT_EQ(SecToDate(10), "00:00:10");
  EXPECT_EQ(SecToDate(205), "00:03:25");
  // 90000 s is 25 hours, shown as 01:00:00, so the hours wrap at 24.
  EXPECT_EQ(SecToDate(90000), "01:00:00");
  // DurationText takes microseconds and drops the fraction: 10.4 s reads 00:00:10. A zero or
  // negative length reads N/A.
  EXPECT_EQ(DurationText(10'400'000), "00:00:10");
  EXPECT_EQ(DurationText(0), "N/A");
  EXPECT_EQ(DurationText(-1), "N/A");
}

TEST(Texts, SizeTextRoundsToTwoDecimalsInShortestForm) {
  struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {1048576, "1MB"},  {1572864, "1.5MB"}, {1000000, "0.95MB"}, {0, "0MB"},
      {12939428, "12.34MB"},
      // 0.125 MB is exactly half a hundredth above 0.12: ties go to the even 0.12.
      {131072, "0.12MB"},
      // 0.375 MB: the tie goes to the even 0.38.
      {393216, "0.38MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(Texts, ChoiceStringHasTwoDigitsPerListAndShowsAnUnselectedList) {
  EXPECT_EQ(BuildChoiceString({0, 3, 10, 0, 9, 4}), "000310000904");
  EXPECT_EQ(BuildChoiceString({12, 3, 0, 0, 0, 0}), "120300000000");
  const std::string unselected = BuildChoiceString({-1, 3, 10, 0, 9, 4});
  // The -1 of an unselected list takes three characters, so the string is 13 long instead of 12,
  // and the parser refuses it.
  EXPECT_EQ(unselected, "0-10310000904");
  EXPECT_EQ(unselected.size(), 13u);

  std::array<int, 6> p{};
  ASSERT_TRUE(ParseChoiceString("010203040506", p));
  EXPECT_EQ(p, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  // Only twelve digits parse: empty, short, a minus, a letter or a space are each refused.
  for (const char* bad : {"", "0102030405", "0-10310000904", "01020304050x", "0102 3040506"})
    EXPECT_FALSE(ParseChoiceString(bad, p)) << bad;
}
