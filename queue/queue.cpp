/*
 * Keeps each row's text cells, its source facts and the pair of engine records at the same
 * position in step. OO1's AudioLanguage field serves as that pair's free or full mark. Each change
 * is reported to an optional observer: inserts, removals and resets are bracketed by Before and
 * After calls, and single rows by RowChanged. Removing a row shifts the later pairs down and
 * renumbers the task numbers above the removed one.
 */
#include "queue/queue.h"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace queue {
namespace {

constexpr ColumnInfo kColumns[kColumnCount] = {
    {"输入文件", 80},   {"视频时间", 70},   {"文件大小", 70}, {"输出文件", 80},
    {"转换进度", 70},   {"", 0},            {"当前时间", 80}, {"转换大小", 80},
    {"视频序号", 0},    {"视频类别", 0},    {"视频选项", 0},  {"视频编码", 0},
    {"音频编码", 0},    {"声音频道", 0},    {"VideoTag", 0},  {"FileExt", 0},
    {"视频分辨率", 0},  {"视频比特率", 0},  {"视频帧率", 0},  {"音频比特率", 0},
    {"音频采样率", 0},  {"视频缩放", 0},    {"视频能否", 0},  {"TargetType", 0},
    {"NormType", 0},    {"视频质量", 0},    {"扩展选项", 0},
};

// The task number column as a number; -1 when it is not one.
int TaskNumber(const Row& row) {
  const std::string& s = row[colTaskNumber];
  int n = -1;
  // Only a cell read in full counts. "12a" or an empty cell gives -1.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && p == s.data() + s.size() ? n : -1;
}

}  // namespace

// There is no bounds check: column must be from 0 to kColumnCount - 1.
const ColumnInfo& ColumnAt(int column) { return kColumns[column]; }

Queue::Queue() { MarkAllPairsFree(); }

void Queue::SetCell(int position, int column, std::string text) {
  std::string& cell = rows_.at(position).at(column);
  // Setting a cell to its current text neither writes it nor notifies the observer.
  if (cell == text) return;
  cell = std::move(text);
  if (observer_) observer_->RowChanged(position);
}

void Queue::MarkAllPairsFree() {
  for (auto& out : OO1) out.AudioLanguage = kPairFree;
}

int Queue::NextFreePair() const {
  for (int i = 0; i < kMaxEntries; ++i)
    if (OO1[i].AudioLanguage == kPairFree) return i;
  return -1;
}

void Queue::StorePair(int i, const TInputOptions& in, const TOutputOptions& out) {
  IO1.at(i) = in;
  OO1.at(i) = out;
  // Marking after the copy overwrites whatever AudioLanguage the caller's record carried.
  OO1[i].AudioLanguage = kPairFull;
}

bool Queue::Append(Row row, SourceFacts facts) {
  if (Full()) return false;
  // The new row's position is the old count.
  if (observer_) observer_->BeforeInsert(Count());
  rows_.push_back(std::move(row));
  facts_.push_back(facts);
  if (observer_) observer_->AfterInsert();
  return true;
}

void Queue::Remove(int p) {
  const int n = Count();
  if (p < 0 || p >= n) throw std::out_of_range("queue position");
  const int removedTask = TaskNumber(rows_[p]);
  if (observer_) observer_->BeforeRemove(p);
  rows_.erase(rows_.begin() + p);
  facts_.erase(facts_.begin() + p);
  // The pairs above p move down one place so that pair i stays with row i. The old last slot is
  // then freed. For example, with n = 3 and p = 0, pairs 1 and 2 move to 0 and 1, and slot 2 is
  // freed.
  for (int i = p; i + 1 < n; ++i) {
    IO1[i] = IO1[i + 1];
    OO1[i] = OO1[i + 1];
  }
  OO1[n - 1].AudioLanguage = kPairFree;
  if (observer_) observer_->AfterRemove();
  // Renumbering runs after AfterRemove, and each changed cell reports through SetCell. Removing
  // task 2 from tasks 1, 2, 3 leaves 1, 2.
  if (removedTask < 0) return;
  for (int i = 0; i < Count(); ++i) {
    const int t = TaskNumber(rows_[i]);
    if (t > removedTask) SetCell(i, colTaskNumber, std::to_string(t - 1));
  }
}

void Queue::Swap(int a, int b) {
  // All four stores are swapped together so that the positions stay aligned. The observer sees
  // this as two row changes.
  std::swap(rows_.at(a), rows_.at(b));
  std::swap(facts_.at(a), facts_.at(b));
  std::swap(IO1.at(a), IO1.at(b));
  std::swap(OO1.at(a), OO1.at(b));
  if (observer_) {
    observer_->RowChanged(a);
    observer_->RowChanged(b);
  }
}

void Queue::Clear() {
  if (observer_) observer_->BeforeReset();
  rows_.clear();
  facts_.clear();
  // Every pair is marked free; the record contents are left as they were.
  MarkAllPairsFree();
  if (observer_) observer_->AfterReset();
}

}  // namespace queue
