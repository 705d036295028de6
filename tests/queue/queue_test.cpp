/*
 * Exercises Queue bookkeeping. Each Append is followed by StorePair at NextFreePair, so row i owns
 * pair i. Remove and Swap carry the pairs with their rows, and Remove frees the last pair slot and
 * closes the gap in task numbers. An observer is told of each insert, remove, reset and real cell
 * change.
 */
#include "queue/queue.h"

#include <gtest/gtest.h>

using namespace queue;

namespace {

// An entry named by its input path, with its task number; its pair carries
// the same name so that the tests can see which pair belongs to which row.
void Add(Queue& q, const std::string& name, int taskNumber) {
  Row r;
  r[colInputFile] = name;
  r[colTaskNumber] = std::to_string(taskNumber);
  ASSERT_TRUE(q.Append(r));
  TInputOptions in;
  in.FileName = name;
  TOutputOptions out;
  out.FileName = name + ".out";
  q.StorePair(q.NextFreePair(), in, out);
}

// "name:task:pair-name" per entry, then the marks of the first pairs.
std::string Describe(const Queue& q, int pairs = 4) {
  std::string s;
  for (int i = 0; i < q.Count(); ++i)
    s += q.Cell(i, colInputFile) + ":" + q.Cell(i, colTaskNumber) + ":" + q.IO1[i].FileName + " ";
  s += "|";
  // F marks a pair in use and k a free one.
  for (int i = 0; i < pairs; ++i) s += q.PairInUse(i) ? " F" : " k";
  return s;
}

}  // namespace

TEST(Queue, AddsTakeThePairsInOrder) {
  Queue q;
  EXPECT_EQ(q.NextFreePair(), 0);
  Add(q, "a", 1);
  Add(q, "b", 2);
  Add(q, "c", 3);
  EXPECT_EQ(Describe(q), "a:1:a b:2:b c:3:c | F F F k");
  // The in-use mark is also readable in the pair's AudioLanguage field: Full for a taken slot,
  // kong for a free one.
  EXPECT_EQ(q.OO1[0].AudioLanguage, "Full");
  EXPECT_EQ(q.OO1[3].AudioLanguage, "kong");
}

TEST(Queue, EditingKeepsEveryEntryWithItsOwnPairAndDenseTaskNumbers) {
  struct Step {
    const char* what;
    std::function<void(Queue&)> op;
    const char* expect;
  };
  // Removing an entry lowers by one every task number above the removed one, wherever those
  // entries sit; a swap keeps each entry's own number.
  const Step steps[] = {
      {"remove the first of three", [](Queue& q) { q.Remove(0); }, "b:1:b c:2:c | F F k k"},
      {"the next add uses the freed pair", [](Queue& q) { Add(q, "d", 3); },
       "b:1:b c:2:c d:3:d | F F F k"},
      {"move the second up", [](Queue& q) { q.Swap(1, 0); }, "c:2:c b:1:b d:3:d | F F F k"},
      {"remove the one numbered 1", [](Queue& q) { q.Remove(1); }, "c:1:c d:2:d | F F k k"},
      {"remove the last", [](Queue& q) { q.Remove(1); }, "c:1:c | F k k k"},
      {"clear", [](Queue& q) { q.Clear(); }, "| k k k k"},
      {"add after clear", [](Queue& q) { Add(q, "e", 1); }, "e:1:e | F k k k"},
  };
  Queue q;
  Add(q, "a", 1);
  Add(q, "b", 2);
  Add(q, "c", 3);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.op(q);
    EXPECT_EQ(Describe(q), s.expect);
  }
}

TEST(Queue, MovingThenDeletingRemovesTheMovedEntrysOwnNumber) {
  // A, B, C numbered 1, 2, 3; A moves down; deleting B (number 2) lowers C to
  // 2 while A keeps 1.
  Queue q;
  Add(q, "A", 1);
  Add(q, "B", 2);
  Add(q, "C", 3);
  // After the swap, B stands first with number 2; removing it lowers only C, numbered 3, to 2.
  q.Swap(0, 1);
  EXPECT_EQ(Describe(q), "B:2:B A:1:A C:3:C | F F F k");
  q.Remove(0);
  EXPECT_EQ(Describe(q), "A:1:A C:2:C | F F k k");
}

TEST(Queue, HoldsAtMost501EntriesAndRefusesMoreWithoutHarm) {
  Queue q;
  // kMaxEntries entries fill every pair slot, so NextFreePair gives -1.
  for (int i = 0; i < kMaxEntries; ++i) Add(q, "f" + std::to_string(i), i + 1);
  EXPECT_TRUE(q.Full());
  EXPECT_EQ(q.NextFreePair(), -1);
  Row extra;
  extra[colInputFile] = "one too many";
  // The refused append leaves the count and the last entry, f500, untouched.
  EXPECT_FALSE(q.Append(extra));
  EXPECT_EQ(q.Count(), kMaxEntries);
  EXPECT_EQ(q.Cell(500, colInputFile), "f500");
  EXPECT_EQ(q.IO1[500].FileName, "f500");
}

TEST(Queue, ObserverHearsEveryChange) {
  struct Recorder : QueueObserver {
    std::string log;
    void BeforeInsert(int p) override { log += "+" + std::to_string(p); }
    void AfterInsert() override { log += "."; }
    void BeforeRemove(int p) override { log += "-" + std::to_string(p); }
    void AfterRemove() override { log += "."; }
    void BeforeReset() override { log += "R"; }
    void AfterReset() override { log += "."; }
    void RowChanged(int p) override { log += "c" + std::to_string(p); }
  } rec;
  Queue q;
  q.SetObserver(&rec);
  Add(q, "a", 1);
  Add(q, "b", 2);
  q.SetCell(1, colProgress, "5%");
  q.SetCell(1, colProgress, "5%");  // unchanged text: no news
  q.Swap(0, 1);
  q.Remove(0);  // "b", number 2: nothing to renumber
  q.Clear();
  // Each add logs its index then a dot. The repeated 5% sends nothing, and the swap reports both
  // rows. Removing b renumbers no row, so it sends no change, and clear logs R.
  EXPECT_EQ(rec.log, "+0.+1.c1c0c1-0.R.");
}
