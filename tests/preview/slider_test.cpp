#include "preview/slider.h"

#include <gtest/gtest.h>

using namespace preview;

TEST(PreviewSlider, MapsPositionsAndReleasesOntoTheDuration) {
  // A 100-second file on a slider 241 pixels long.
  const int64_t duration = 100'000'000;
  EXPECT_EQ(SliderValueAt(50'000'000, duration, 241), 120);
  EXPECT_EQ(SliderValueAt(0, duration, 241), 0);
  EXPECT_EQ(SliderValueAt(duration, duration, 241), 241);
  EXPECT_EQ(SeekTargetFor(241, 241, duration), duration);
  EXPECT_EQ(SeekTargetFor(120, 241, duration), 49'792'531);
  // Long files do not overflow: ten hours on the same slider.
  EXPECT_EQ(SliderValueAt(18'000'000'000, 36'000'000'000, 241), 120);
}

TEST(PreviewSlider, UnknownPositionsLeaveTheSliderAndSeekToTheStart) {
  EXPECT_EQ(SliderValueAt(-1, 100'000'000, 241), -1);
  EXPECT_EQ(SliderValueAt(5'000'000, 0, 241), -1);
  EXPECT_EQ(SeekTargetFor(200, 241, 0), 0);
  EXPECT_EQ(SeekTargetFor(0, 0, 100'000'000), 0);
}
