/*
 * Exercises editing of the main window's conversion queue through its button handlers: removing,
 * moving and clearing entries, and the state left after the last entry goes. Each check reads the
 * queue back through Describe, which joins every entry's input name and task number and then marks
 * the first four pairs. A removed or moved entry must therefore carry its own task number, and
 * each removal must free one pair.
 */
#include "tests/app/window_fixture.h"

class QueueEdit : public WindowTest {
 protected:
  // "input:task-number" per entry, then the marks of the first pairs.
  std::string Describe() {
    std::string s;
    const queue::Queue& q = form1->Entries();
    for (int i = 0; i < q.Count(); ++i)
      s += q.Cell(i, queue::colInputFile) + ":" + q.Cell(i, queue::colTaskNumber) + " ";
    s += "|";
    // With three entries the marks read " F F F k", and after one removal " F F k k".
    for (int i = 0; i < 4; ++i) s += q.PairInUse(i) ? " F" : " k";
    return s;
  }
  void AddThree() {
    for (const char* name : {"A", "B", "C"})
      AddRow(name, std::string(name) + ".mp3", 100, "000010000004");
    // Puts the window in its after-add state before any button is pressed, as a real add would.
    form1->ApplyState(app::Operation::FileAdded);
  }
};

TEST_F(QueueEdit, DeletingWithoutASelectionOnlySaysSo) {
  AddThree();
  form1->btnRemoveClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  EXPECT_EQ(dialogs.messages[0].text, "请先选择您需要删除的项目！");
  EXPECT_EQ(Describe(), "A:1 B:2 C:3 | F F F k");
}

TEST_F(QueueEdit, DeleteMoveAndClearKeepEntriesNumbersAndPairsTogether) {
  AddThree();
  form1->SelectEntry(1);
  form1->btnRemoveClick();
  EXPECT_EQ(Describe(), "A:1 C:2 | F F k k");
  // After row 1 of three is removed, the selection falls to row 0 and the player takes that
  // entry's name.
  EXPECT_EQ(form1->SelectedEntry(), 0);
  EXPECT_EQ(form1->T_Movie_PLayer_FileName, "A");

  form1->Entries().Clear();
  AddThree();
  form1->SelectEntry(0);
  form1->bsSkinButton4Click();  // A moves down and stays selected
  // B keeps task 2 and A keeps task 1 after the swap, so the numbers travel with their entries and
  // not with their positions.
  EXPECT_EQ(Describe(), "B:2 A:1 C:3 | F F F k");
  EXPECT_EQ(form1->SelectedEntry(), 1);
  form1->SelectEntry(0);
  form1->btnRemoveClick();  // B's own task
  EXPECT_EQ(Describe(), "A:1 C:2 | F F k k");

  // The ends do nothing.
  form1->SelectEntry(0);
  form1->bsSkinButton3Click();
  EXPECT_EQ(form1->SelectedEntry(), 0);
  form1->SelectEntry(1);
  form1->bsSkinButton4Click();
  EXPECT_EQ(form1->SelectedEntry(), 1);
  EXPECT_EQ(Describe(), "A:1 C:2 | F F k k");

  // Clearing asks first; "否" keeps the queue as it is.
  dialogs.answers = {false, true};
  form1->btnClearClick();
  EXPECT_EQ(Describe(), "A:1 C:2 | F F k k");
  form1->btnClearClick();
  EXPECT_EQ(Describe(), "| k k k k");
  ASSERT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(dialogs.questions[1].title, "提示");
  EXPECT_EQ(dialogs.questions[1].text, "确定要清空转换列表吗？");
  EXPECT_TRUE(dialogs.messages.empty());
  form1->btnClearClick();  // an empty queue is cleared without a question
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_TRUE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
  EXPECT_TRUE(form1->bsSkinMenuSpeedButton1->isEnabled());
  EXPECT_FALSE(form1->bsSkinButton2->isEnabled());
}

TEST_F(QueueEdit, DeletingTheLastEntryShowsThePlaceholderAndDisablesTheEntryCommands) {
  AddRow("A", "A.mp3", 100, "000010000004");
  form1->ApplyState(app::Operation::FileAdded);
  form1->SelectEntry(0);
  form1->bsSkinSlider1->setRange(0, 241);
  form1->bsSkinSlider1->setValue(100);
  form1->btnRemoveClick();
  EXPECT_EQ(form1->Entries().Count(), 0);
  EXPECT_TRUE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
  EXPECT_EQ(form1->bsSkinSlider1->value(), 0);
  for (QWidget* w : {form1->bsSkinButton7, form1->bsSkinButton8, form1->bsSkinButton21, form1->bsSkinButton2})
    EXPECT_FALSE(w->isEnabled());
  for (QAction* a : {form1->N13, form1->N14, form1->N26, form1->N7}) EXPECT_FALSE(a->isEnabled());
}
