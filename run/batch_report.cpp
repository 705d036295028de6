/*
 * Tracks one batch: per-task progress and weights, counts of each outcome, a pausable run clock,
 * and recent (elapsed, fraction) notes. Progress and TaskEnded fill done_, and Fraction weighs it
 * by weight_. NoteTime records that fraction against run time, so RemainingMs can project from the
 * recent pace. Begin resets everything, including the clock, so it comes first; SetWeights and
 * StartClock follow.
 */
#include "run/batch_report.h"

#include <algorithm>

namespace run {

std::optional<double> FractionOf(const TProgressInfo& info) {
  if (info.TotalDuration <= 0) return std::nullopt;
  // Clamped so an overshooting report stays within 0 to 1; 12 s done of 10 s gives 1.0.
  return std::clamp(static_cast<double>(info.CurrentDuration) / info.TotalDuration, 0.0, 1.0);
}

void BatchReport::Begin(int tasks, int refused) {
  // A negative task count gives an empty batch, which Fraction counts as complete.
  done_.assign(static_cast<size_t>(std::max(tasks, 0)), 0.0);
  weight_.assign(done_.size(), 1.0);
  converted_ = stopped_ = 0;
  // Refused entries count as failed from the start; refused_ keeps their number so Ended leaves
  // them out.
  failed_ = refused_ = refused;
  shown_ = 0;
  runMs_ = 0;
  runningSince_.reset();
  notes_.clear();
}

void BatchReport::SetWeights(const std::vector<double>& weights) {
  double sum = 0;
  int known = 0;
  for (size_t i = 0; i < weight_.size() && i < weights.size(); ++i)
    if (weights[i] > 0) sum += weights[i], ++known;
  const double mean = known > 0 ? sum / known : 1.0;
  // Weights {10, 0, 30} give a mean of 20 and so weight_ {10, 20, 30}; tasks past the end of
  // `weights` also take the mean.
  for (size_t i = 0; i < weight_.size(); ++i) weight_[i] = i < weights.size() && weights[i] > 0 ? weights[i] : mean;
}

void BatchReport::StartClock(int64_t nowMs) {
  // Run time from any earlier start is dropped.
  runMs_ = 0;
  runningSince_ = nowMs;
}

void BatchReport::PauseClock(int64_t nowMs) {
  if (!runningSince_) return;
  runMs_ += std::max<int64_t>(nowMs - *runningSince_, 0);
  runningSince_.reset();
}

void BatchReport::ResumeClock(int64_t nowMs) {
  // A resume while the clock already runs keeps the original start.
  if (!runningSince_) runningSince_ = nowMs;
}

int64_t BatchReport::ElapsedMs(int64_t nowMs) const {
  return runMs_ + (runningSince_ ? std::max<int64_t>(nowMs - *runningSince_, 0) : 0);
}

namespace {
constexpr int64_t kPaceWindowMs = 20000;
constexpr int64_t kPaceSpanMs = 1000;
}  // namespace

void BatchReport::NoteTime(int64_t nowMs) {
  const int64_t elapsed = ElapsedMs(nowMs);
  // While paused, elapsed does not grow, so no duplicate note is added.
  if (!notes_.empty() && elapsed <= notes_.back().elapsedMs) return;  // paused: no new time
  const double f = Fraction();
  if (f <= 0) return;  // still opening: no pace yet
  notes_.push_back({elapsed, f});
  while (notes_.size() > 2 && elapsed - notes_[1].elapsedMs >= kPaceWindowMs) notes_.pop_front();
}

std::optional<int64_t> BatchReport::RemainingMs(int64_t nowMs) const {
  const double f = Fraction();
  const int64_t elapsed = ElapsedMs(nowMs);
  if (f >= 1.0) return 0;
  if (f < 0.01 || elapsed < 2000) return std::nullopt;
  if (!notes_.empty()) {
    const Note& first = notes_.front();
    const double gained = f - first.fraction;
    const int64_t span = elapsed - first.elapsedMs;
    if (span >= kPaceSpanMs && gained > 0)
      return static_cast<int64_t>(static_cast<double>(span) * (1.0 - f) / gained);
  }
  // With 30000 ms run at 0.25: 30000 × 0.75 / 0.25 = 90000 ms left.
  return static_cast<int64_t>(static_cast<double>(elapsed) * (1.0 - f) / f);
}

bool BatchReport::Progress(const TProgressInfo& info) {
  if (info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(done_.size())) return false;
  // A report lower than one already seen never moves the task back.
  if (const auto f = FractionOf(info)) done_[info.TaskIndex] = std::max(done_[info.TaskIndex], *f);
  const double now = Fraction();
  // Under a hundredth since the last shown value: no update.
  if (now - shown_ < 0.01) return false;
  shown_ = now;
  return true;
}

void BatchReport::TaskEnded(const TTerminateInfo& info) {
  if (info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(done_.size())) return;
  // Whatever the outcome, an ended task counts whole in Fraction.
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
  double done = 0, all = 0;
  for (size_t i = 0; i < done_.size(); ++i) {
    done += done_[i] * weight_[i];
    all += weight_[i];
  }
  return all > 0 ? done / all : 1.0;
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
