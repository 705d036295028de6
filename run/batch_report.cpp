#include "run/batch_report.h"

#include <algorithm>
#include <numeric>

namespace run {

std::optional<double> FractionOf(const TProgressInfo& info) {
  if (info.TotalDuration <= 0) return std::nullopt;
  return std::clamp(static_cast<double>(info.CurrentDuration) / info.TotalDuration, 0.0, 1.0);
}

void BatchReport::Begin(int tasks, int refused) {
  done_.assign(static_cast<size_t>(std::max(tasks, 0)), 0.0);
  converted_ = stopped_ = 0;
  failed_ = refused;
  shown_ = 0;
}

bool BatchReport::Progress(const TProgressInfo& info) {
  if (info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(done_.size())) return false;
  if (const auto f = FractionOf(info)) done_[info.TaskIndex] = std::max(done_[info.TaskIndex], *f);
  const double now = Fraction();
  if (now - shown_ < 0.01) return false;
  shown_ = now;
  return true;
}

void BatchReport::TaskEnded(const TTerminateInfo& info) {
  if (info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(done_.size())) return;
  done_[info.TaskIndex] = 1.0;
  if (info.Exception)
    ++failed_;
  else if (info.Finished)
    ++converted_;
  else
    ++stopped_;
}

double BatchReport::Fraction() const {
  if (done_.empty()) return 1.0;
  return std::accumulate(done_.begin(), done_.end(), 0.0) / static_cast<double>(done_.size());
}

Notice BatchReport::EndNotice(std::function<void()> openFolder) const {
  Notice n;
  n.summary = failed_ > 0 ? "转换结束" : "转换完成";
  n.body = "已转换 " + std::to_string(converted_) + " 个文件，失败 " + std::to_string(failed_) + " 个";
  if (stopped_ > 0) n.body += "，未完成 " + std::to_string(stopped_) + " 个";
  n.body += "。";
  n.actionCaption = "打开文件夹";
  n.onAction = std::move(openFolder);
  return n;
}

}  // namespace run
