// The conversion queue: its entries (rows of 25 text columns, the row being
// the master copy of a file's settings) and the 501 record pairs IO1/OO1
// that mirror them for the engine. Plain C++; the window shows it through a
// model of its own.
//
// Pairing invariant: the entry at position i owns record pair i; pairs 0 to
// n - 1 are marked "Full", the others "kong".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/options.h"

namespace queue {

// Column numbers counted from 0: the row caption (the input file) is 0,
// sub-item k is k + 1.
enum Column : int {
  colInputFile = 0,    // "输入文件"
  colDuration,         // "视频时间"
  colSize,             // "文件大小"
  colOutputFile,       // "输出文件"
  colProgress,         // "转换进度"
  colFps,              // hidden
  colPosition,         // "当前时间"
  colOutputSize,       // "转换大小"
  colTaskNumber,       // "视频序号"
  colSelectionCode,    // "视频类别"
  colChoices,          // "视频选项"
  colVideoCodec,       // "视频编码"
  colAudioCodec,       // "音频编码"
  colAudioChannels,    // "声音频道"
  colVideoTag,         // "VideoTag"
  colFileExt,          // "FileExt"
  colFrameSize,        // "视频分辨率"
  colVideoBitrate,     // "视频比特率"
  colFrameRate,        // "视频帧率"
  colAudioBitrate,     // "音频比特率"
  colSampleRate,       // "音频采样率"
  colAspect,           // "视频缩放"
  colNoVideo,          // "视频能否"
  colTargetType,       // "TargetType"
  colNormType,         // "NormType"
  colVideoQuality,     // "视频质量": the constant-quality level, -1 = by bit rate
  colExtOptions,       // "扩展选项": extra engine options of the format
};
inline constexpr int kColumnCount = 27;
// The columns a batch fills; a start empties them, so that an entry that
// does not run in it shows nothing of an earlier one.
inline constexpr int kProgressColumns[] = {colProgress, colFps, colPosition, colOutputSize};
// "转换进度" of an entry whose conversion finished.
inline constexpr const char* kFinishedProgress = "100%";
inline constexpr int kMaxEntries = 501;

struct ColumnInfo {
  const char* caption;  // may be empty
  int width;            // 0 = hidden
};
const ColumnInfo& ColumnAt(int column);

using Row = std::array<std::string, kColumnCount>;

// What the add's probe found in an entry's input. No setting of the entry
// (those are its row's texts): facts the size estimate needs, kept beside the
// row and moved, removed and cleared with it.
struct SourceFacts {
  int64_t durationUs = -1;  // <= 0 when unknown
  bool video = false;       // a moving picture (cover art is none)
  bool audio = false;
  int channels = 0;    // of the audio stream a conversion takes; 0 unknown
  int sampleRate = 0;  // Hz; 0 unknown
  bool operator==(const SourceFacts&) const = default;
};

inline constexpr const char* kPairFull = "Full";
inline constexpr const char* kPairFree = "kong";

// What changed, for a view that mirrors the queue.
struct QueueObserver {
  virtual ~QueueObserver() = default;
  virtual void BeforeInsert(int position) = 0;
  virtual void AfterInsert() = 0;
  virtual void BeforeRemove(int position) = 0;
  virtual void AfterRemove() = 0;
  virtual void BeforeReset() = 0;
  virtual void AfterReset() = 0;
  virtual void RowChanged(int position) = 0;  // any of its columns
};

class Queue {
 public:
  Queue();

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  bool Full() const { return Count() >= kMaxEntries; }

  const Row& RowAt(int position) const { return rows_.at(position); }
  const std::string& Cell(int position, int column) const { return rows_.at(position).at(column); }
  const SourceFacts& FactsAt(int position) const { return facts_.at(position); }
  // Replaces the whole text of one column.
  void SetCell(int position, int column, std::string text);

  // The record pairs, indexed 0 to 500.
  std::array<TInputOptions, kMaxEntries> IO1;
  std::array<TOutputOptions, kMaxEntries> OO1;

  // Marks all 501 pairs free; their other fields keep their content.
  void MarkAllPairsFree();
  // The first pair marked free, or -1.
  int NextFreePair() const;
  // Copies the records into pair i and marks it in use.
  void StorePair(int i, const TInputOptions& in, const TOutputOptions& out);
  bool PairInUse(int i) const { return OO1.at(i).AudioLanguage == kPairFull; }

  // Appends a row; false (and nothing changes) when the queue is full.
  bool Append(Row row, SourceFacts facts = {});
  // Deletes the entry with its pair: later pairs move down one place and the
  // pair last in use is freed. Entries whose task number is greater than the
  // removed one's are renumbered one lower.
  void Remove(int position);
  // Exchanges two neighbouring entries together with their pairs.
  void Swap(int a, int b);
  // Deletes every entry and frees every pair.
  void Clear();

  void SetObserver(QueueObserver* observer) { observer_ = observer; }

 private:
  std::vector<Row> rows_;
  std::vector<SourceFacts> facts_;  // beside rows_, position for position
  QueueObserver* observer_ = nullptr;
};

}  // namespace queue
