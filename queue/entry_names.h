// The output names of the queue's entries, against the disk and against each
// other. An add names its file by the existing-file rule alone
// (ResolveOutputFileName: only the disk is consulted); from then on an
// entry's name is kept safe here:
//
// - no entry writes over an input file of the queue, whatever the choice;
// - with "自动重命名输出文件" nothing that exists is overwritten: a new name
//   (a rename, a format change) and, at the start of a batch, every name is
//   given the next free "_1", "_2", ... against the disk, the inputs of the
//   queue and the names of the other entries;
// - two entries of one batch never write the same path: at the start the
//   later one is numbered, or, when overwriting is chosen and the front-end
//   asks for it, the batch is refused with both entries named.
//
// Names are bare file names in the output folder. Plain C++, main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "queue/queue.h"

namespace queue {

// Where outputs go, and the choice under "如果输出文件存在时".
struct OutputNaming {
  std::string folder;
  bool overwrite = false;  // "直接覆盖输出文件"
  // True once the front-end was asked to stop: a search for a free name
  // gives up (queue/output_name.h bounds it anyway).
  std::function<bool()> interrupted = {};
};

// What a name collides with, or why no name could be found for it.
struct NameClash {
  int row = -1;    // the entry whose name it is
  int other = -1;  // the entry whose output or input it meets (may be row itself); -1 with error
  bool withInput = false;
  std::string path;
  std::string error = {};  // set when the search for a free name gave up: why
};

// The clash of name as entry row's output: another entry's output, or an
// input of the queue (its own included).
std::optional<NameClash> ClashOf(const Queue& q, int row, const std::string& name, const std::string& folder);

// name when it is free for entry row, else the first free of name_1,
// name_2, ... (a name ending in "_N" counts on from N): free means no other
// entry's output, no input of the queue, and (unless overwriting) no
// existing file. Empty, with *error (if given) saying why, when the search
// gives up (FirstFreeNumberedName in queue/output_name.h).
std::string FreeOutputName(const Queue& q, int row, const std::string& name, const OutputNaming& naming,
                           std::string* error = nullptr);

// Gives the entry its output name: the column and its record's FileName.
void SetOutputName(Queue& q, int row, const std::string& name, const std::string& folder);

enum class ClashRule {
  Number,  // the later entry takes the next free "_N" (quorvane-cli, always)
  Refuse,  // with overwriting chosen, a clash refuses the batch (the window)
};

// Settles every entry's output name for a batch, in list order, against the
// disk (unless overwriting), the queue's inputs and the earlier entries'
// names, renaming entries as it goes. Under ClashRule::Refuse with
// overwriting chosen nothing is renamed and the first clash is returned.
// Under either rule, a search for a free name that gives up refuses the
// batch (the clash's error says why; earlier entries keep the free names
// they were given).
std::optional<NameClash> SettleOutputNames(Queue& q, const OutputNaming& naming, ClashRule rule);

// The message of a refused batch, naming the entries' input files.
std::string ClashMessage(const Queue& q, const NameClash& clash);

}  // namespace queue
