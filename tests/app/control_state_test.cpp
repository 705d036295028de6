/*
 * Tests TForm1::ApplyState against a table of operations. For each step the test makes the queue
 * non-empty or empty, applies the operation, and compares the toolbar buttons, the settings lists,
 * the placeholder panel and the menu items with the expected states. The steps run in order on one
 * window, so a row's expectation depends on the rows before it, notably which button of the
 * pause/resume pair is visible. Two more tests check that the video lists stay locked for an audio
 * format and while converting, even when selecting an entry refills them.
 */
#include "tests/app/window_fixture.h"

using app::Operation;

namespace {

// One control's expected state: "on"/"off", then for the image buttons
// "normal"/"greyed", then "shown"/"hidden" where the table says.
struct Expect {
  // Each field holds text in the format State produces, for example "off greyed hidden".
  const char* add;
  const char* start;
  const char* stop;
  const char* pause;
  const char* resume;
  const char* remove;
  const char* rename;
  const char* clear;
  const char* settings;
  const char* placeholder;
};

// Builds "on" or "off", then " greyed" or " normal" from the widget's "greyed" property, then "
// shown" or " hidden". Visibility is judged against window, so the result does not depend on the
// window being shown.
std::string State(QWidget* w, const QWidget* window, bool image, bool visibility) {
  std::string s = w->isEnabled() ? "on" : "off";
  if (image) s += w->property("greyed").toBool() ? " greyed" : " normal";
  if (visibility) s += w->isVisibleTo(window) ? " shown" : " hidden";
  return s;
}

}  // namespace

TEST_F(WindowTest, EveryColumnOfTheControlStateTableSetsEveryControl) {
  struct Step {
    Operation op;
    bool entries;
    Expect expect;
  };
  // From the first Pause on, the pause/resume visibility is carried by the rows before: Stop and
  // BatchEnd change which button is enabled but leave whichever one was visible.
  const Step steps[] = {
      {Operation::Initial, false,
       {"on", "off greyed", "off greyed", "off greyed shown", "off greyed hidden", "off greyed",
        "off greyed", "off greyed", "on", "shown"}},
      {Operation::FileAdded, true,
       {"on", "on normal", "off greyed", "off greyed shown", "off greyed hidden", "on normal",
        "on normal", "on normal", "on", "hidden"}},
      {Operation::Start, true,
       {"off", "off greyed", "on normal", "on normal shown", "off greyed hidden", "off greyed",
        "off greyed", "off greyed", "off", "hidden"}},
      {Operation::Pause, true,
       {"off", "off greyed", "on normal", "off greyed hidden", "on normal shown", "off greyed",
        "off greyed", "off greyed", "off", "hidden"}},
      {Operation::Resume, true,
       {"off", "off greyed", "on normal", "on normal shown", "off greyed hidden", "off greyed",
        "off greyed", "off greyed", "off", "hidden"}},
      {Operation::Pause, true,
       {"off", "off greyed", "on normal", "off greyed hidden", "on normal shown", "off greyed",
        "off greyed", "off greyed", "off", "hidden"}},
      // A stop while paused leaves "继续" the visible one of the pair.
      {Operation::Stop, true,
       {"on", "on normal", "off greyed", "off greyed hidden", "on normal shown", "off greyed",
        "off greyed", "off greyed", "on", "hidden"}},
      {Operation::BatchEnd, true,
       {"on", "on normal", "off greyed", "off greyed hidden", "off greyed shown", "off greyed",
        "off greyed", "on normal", "on", "hidden"}},
      // The next start enables the hidden "暂停" and disables the visible "继续".
      {Operation::Start, true,
       {"off", "off greyed", "on normal", "on normal hidden", "off greyed shown", "off greyed",
        "off greyed", "off greyed", "off", "hidden"}},
      {Operation::BatchEnd, true,
       {"on", "on normal", "off greyed", "off greyed hidden", "off greyed shown", "off greyed",
        "off greyed", "on normal", "on", "hidden"}},
      {Operation::Remove, true,
       {"on", "on normal", "off greyed", "off greyed hidden", "off greyed shown", "on normal",
        "on normal", "on normal", "on", "hidden"}},
      {Operation::Remove, false,
       {"on", "off greyed", "off greyed", "off greyed hidden", "off greyed shown", "off greyed",
        "off greyed", "off greyed", "on", "shown"}},
      {Operation::FileAdded, true,
       {"on", "on normal", "off greyed", "off greyed hidden", "off greyed shown", "on normal",
        "on normal", "on normal", "on", "hidden"}},
      {Operation::Clear, false,
       {"on", "off greyed", "off greyed", "off greyed hidden", "off greyed shown", "off greyed",
        "off greyed", "off greyed", "on", "shown"}},
  };
  TForm1& f = *form1;
  for (const Step& step : steps) {
    // The step's index, found by pointer difference, names the failing row.
    SCOPED_TRACE(static_cast<int>(&step - steps));
    // A row is added only when the queue is empty, so it never grows past one, and it is cleared
    // only for steps that need it empty.
    if (step.entries && f.Entries().Empty()) AddRow("/in/a.wav", "a.mp3", 100, "000010000004");
    if (!step.entries && !f.Entries().Empty()) f.Entries().Clear();
    f.ApplyState(step.op);
    const Expect& e = step.expect;
    EXPECT_EQ(State(f.bsSkinMenuSpeedButton1, &f, false, false), e.add);
    EXPECT_EQ(State(f.bsSkinButton2, &f, true, false), e.start);
    EXPECT_EQ(State(f.bsSkinButton9, &f, true, false), e.stop);
    EXPECT_EQ(State(f.bsSkinButton10, &f, true, true), e.pause);
    EXPECT_EQ(State(f.bsSkinButton11, &f, true, true), e.resume);
    EXPECT_EQ(State(f.bsSkinButton7, &f, true, false), e.remove);
    EXPECT_EQ(State(f.bsSkinButton21, &f, true, false), e.rename);
    EXPECT_EQ(State(f.bsSkinButton8, &f, true, false), e.clear);
    // (The four video lists also follow the format: see the next test.)
    for (QWidget* w : std::initializer_list<QWidget*>{f.bsSkinOfficeComboBox1, f.bsSkinOfficeComboBox2,
                                                      f.bsSkinComboBox3, f.bsSkinComboBox10,
                                                      f.bsSkinButton5})
      EXPECT_EQ(State(w, &f, false, false), e.settings) << w->objectName().toStdString();
    // The ternary yields a const char*, so the expectation is wrapped in std::string to compare by
    // content.
    EXPECT_EQ(f.bsSkinPanel5->isVisibleTo(&f) ? "shown" : "hidden", std::string(e.placeholder));
    // Menu twins follow their buttons; the add items follow "添加".
    const std::pair<QWidget*, std::vector<QAction*>> twins[] = {
        {f.bsSkinButton2, {f.N7}},   {f.bsSkinButton9, {f.N16}},  {f.bsSkinButton10, {f.N17}},
        {f.bsSkinButton11, {f.N18}}, {f.bsSkinButton7, {f.N13}},  {f.bsSkinButton21, {f.N26}},
        {f.bsSkinButton8, {f.N14}},
        {f.bsSkinMenuSpeedButton1, {f.N3, f.N4, f.N6, f.N21, f.N22, f.N24}}};
    // Each menu action must be enabled exactly when its button is.
    for (const auto& [button, items] : twins)
      for (QAction* a : items)
        EXPECT_EQ(a->isEnabled(), button->isEnabled()) << a->text().toStdString();
    // Never disabled.
    for (QWidget* w : {static_cast<QWidget*>(f.bsSkinButton3), static_cast<QWidget*>(f.bsSkinButton4),
                       static_cast<QWidget*>(f.bsSkinButton12), static_cast<QWidget*>(f.bsSkinButton6)})
      EXPECT_TRUE(w->isEnabled());
    // These actions stay enabled in every step of the table.
    for (QAction* a : {f.N111, f.N2221, f.N20, f.N23, f.N15, f.N19, f.N5, f.N8})
      EXPECT_TRUE(a->isEnabled());
  }
}

TEST_F(WindowTest, UnlockingKeepsTheVideoListsOfAnAudioFormatDisabled) {
  TForm1& f = *form1;
  const std::initializer_list<QWidget*> videoLists = {f.bsSkinComboBox1, f.bsSkinComboBox2,
                                                      f.bsSkinComboBox4, f.bsSkinComboBox9};
  // The window starts on the MP3 format, whose video lists stay disabled whatever operation comes
  // next.
  f.ApplyState(Operation::Start);
  for (QWidget* w : videoLists) EXPECT_FALSE(w->isEnabled());
  f.ApplyState(Operation::BatchEnd);
  for (QWidget* w : videoLists) EXPECT_FALSE(w->isEnabled()) << "MP3 has no video";
  // Category 1 does have video lists: the Stop below unlocks them. This shows that the lock after
  // a batch comes from the format, not from the operation.
  f.SelectCategory(1);
  f.ApplyState(Operation::Start);
  for (QWidget* w : videoLists) EXPECT_FALSE(w->isEnabled()) << "locked while converting";
  f.ApplyState(Operation::Stop);
  for (QWidget* w : videoLists) EXPECT_TRUE(w->isEnabled());
}

TEST_F(WindowTest, SelectingAnEntryWhileConvertingKeepsTheSettingsLocked) {
  TForm1& f = *form1;
  // AddRow takes the input path, output name, selection code and choices string; the two rows use
  // different formats.
  AddRow("/in/a.avi", "a.mkv", 205, "010203040505");
  AddRow("/in/b.wav", "b.mp3", 100, "000010000004");
  f.ApplyState(Operation::FileAdded);
  f.ApplyState(Operation::Start);
  // Selecting refills the six lists for the entry's format.
  for (int row : {0, 1, 0}) {
    f.SelectEntry(row);
    for (QWidget* w : f.findChildren<app::TChoiceCombo*>())
      EXPECT_FALSE(w->isEnabled()) << row << " " << w->objectName().toStdString();
  }
  // The refill still shows the entry's stored choice while the list is locked.
  EXPECT_EQ(f.bsSkinComboBox1->currentIndex(), 1) << "the entry's choices are still shown";
  f.ApplyState(Operation::BatchEnd);
  // Row 0, last selected, has a format with video lists, so BatchEnd unlocks every choice list.
  for (QWidget* w : f.findChildren<app::TChoiceCombo*>()) EXPECT_TRUE(w->isEnabled());
}
