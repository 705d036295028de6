// The main window: the session file (the queue survives a close, a crash or
// a power cut), the folder adds start from, 应用到全部, and the status line
// under the queue.
#include <QFileInfo>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/main_window.h"
#include "queue/entry.h"
#include "queue/session.h"
#include "queue/size_estimate.h"
#include "queue/texts.h"
#include "settings/atomic_file.h"

namespace {

// A session file is a few hundred kilobytes at most; anything far larger is
// no session of ours.
constexpr std::uintmax_t kMaxSessionBytes = 16u << 20;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    *why = "not a regular file";
    return std::nullopt;
  }
  if (std::filesystem::file_size(file, ec) > kMaxSessionBytes || ec) {
    *why = "too large";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (!(text << in.rdbuf()) && !in.eof()) {
    *why = "cannot be read";
    return std::nullopt;
  }
  return text.str();
}

// Beside the file, under a name no later start reads: "queue.ini.damaged",
// "queue.ini.damaged-2", ...
std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path aside = file.string() + ".damaged";
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
    aside = file.string() + ".damaged-" + std::to_string(n);
  return aside;
}

QString Listed(const std::vector<std::string>& paths, const char* note) {
  QStringList lines;
  for (const std::string& p : paths) lines << QString::fromStdString(p) + note;
  return lines.join('\n');
}

}  // namespace

std::filesystem::path TForm1::SessionFile() const { return paths_.settingsFolder / queue::kSessionFileName; }

void TForm1::RestoreSession() {
  const std::filesystem::path file = SessionFile();
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    std::string why;
    const auto text = ReadSmallFile(file, &why);
    const auto session = text ? queue::ParseSession(*text, &why) : std::nullopt;
    if (!session) {
      // Kept for whoever wants to look into it; a fresh session begins.
      const std::filesystem::path aside = AsideName(file);
      std::filesystem::rename(file, aside, ec);
      const std::string line = "***Session file ignored (" + why + "): " + file.string() +
                               (ec ? ", and it could not be moved aside" : ", kept as " + aside.string());
      AddLog(QString::fromStdString(line));
      std::cerr << "quorvane: " << line << "\n";
    } else {
      sessionWritten_ = *text;
      lastAddFolder_ = QString::fromStdString(session->lastAddFolder);
      if (!session->rows.empty() && queue::LoadEngine(*this)) {
        const queue::RestoreResult r = queue::RestoreSession(queue_, *session, Naming());
        if (r.restored > 0) ApplyState(app::Operation::FileAdded);
        QStringList gone;
        if (!r.vanished.empty()) gone << Listed(r.vanished, "");
        if (!r.unknown.empty()) gone << Listed(r.unknown, "（格式无法识别）");
        const QString message =
            gone.isEmpty() ? QString() : "以下文件已不存在，没有恢复到转换列表：\n" + gone.join('\n');
        // Once the window shows: the last entry selected as after an add, so
        // that the format controls show an entry's format, then the message.
        QTimer::singleShot(0, this, [this, message] {
          if (!queue_.Empty() && SelectedEntry() < 0) FinishAdd();
          if (!message.isEmpty()) dialogs_.Information(this, "提示", message);
        });
      }
    }
  }
  sessionRead_ = true;
  ScheduleSessionWrite();
  UpdateQueueStatus();
}

void TForm1::ScheduleSessionWrite() {
  if (!sessionRead_ || sessionTimer_->isActive()) return;
  // At the end of this turn of the event loop, so that one operation's many
  // cell changes make one write; while a batch runs its progress reports
  // change nothing kept, and a finished entry is written within half a second.
  sessionTimer_->start(batchRunning_ ? 500 : 0);
}

void TForm1::WriteSession() {
  if (!sessionRead_) return;
  sessionTimer_->stop();
  std::string text = queue::SessionText(queue_, lastAddFolder_.toStdString());
  if (text == sessionWritten_) return;
  if (!settings::ReplaceFileAtomically(SessionFile(), text)) {
    // Tried again at the next change; said once until a write succeeds.
    if (!sessionWriteFailing_)
      AddLog(QString::fromStdString("***Session file not written: " + SessionFile().string()));
    sessionWriteFailing_ = true;
    return;
  }
  sessionWriteFailing_ = false;
  sessionWritten_ = std::move(text);
}

void TForm1::NoteAddFolder(const QString& folder) {
  if (folder.isEmpty() || folder == lastAddFolder_) return;
  lastAddFolder_ = folder;
  ScheduleSessionWrite();
}

void TForm1::N28Click() {
  if (queue_.Empty() || batchRunning_) return;
  // The working fields, then each entry, as a format change loads and gives them.
  Button5Click();
  const queue::FormatChoice format = CurrentFormat();
  for (int i = 0; i < queue_.Count(); ++i) queue::ApplyFormat(queue_, i, format, Naming());
  lvFiles->setFocus();
}

void TForm1::UpdateQueueStatus() {
  if (batchRunning_) {
    const int64_t now = NowMs();
    batch_.NoteTime(now);
    const int percent = static_cast<int>(batch_.Fraction() * 100.0);
    const auto remaining = batch_.RemainingMs(now);
    QString line = QString("已完成 %1/%2 个文件　总进度 %3%　已用 %4　剩余 %5")
                       .arg(batch_.Ended())
                       .arg(batch_.Tasks())
                       .arg(percent)
                       .arg(QString::fromStdString(queue::SecToDate(batch_.ElapsedMs(now) / 1000)))
                       .arg(remaining ? QString::fromStdString(queue::SecToDate((*remaining + 500) / 1000))
                                      : QString("--:--:--"));
    if (bsSkinButton11->isEnabled()) line += "　（已暂停）";
    lblQueueStatus->setText(line);
    setWindowTitle(QString("%1% - %2").arg(percent).arg(kAppTitle));
    return;
  }
  setWindowTitle(kAppTitle);
  if (queue_.Empty()) {
    lblQueueStatus->clear();
    return;
  }
  const queue::QueueEstimate total = queue::EstimateQueue(queue_);
  QString line = QString("共 %1 个文件").arg(queue_.Count());
  if (total.without < queue_.Count())
    line += QString("，预计输出 ≈%1").arg(QString::fromStdString(queue::SizeText(total.bytes)));
  if (total.without > 0) line += QString("（%1 个文件无法预估）").arg(total.without);
  lblQueueStatus->setText(line);
}

void TForm1::StartBatchStatus() {
  std::vector<double> weights;
  for (int row : rebuild_.rowOfTask) weights.push_back(static_cast<double>(queue_.FactsAt(row).durationUs));
  batch_.SetWeights(weights);
  batch_.StartClock(NowMs());
  statusTimer_->start();
  UpdateQueueStatus();
}

void TForm1::PauseBatchStatus(bool paused) {
  if (paused)
    batch_.PauseClock(NowMs());
  else
    batch_.ResumeClock(NowMs());
  UpdateQueueStatus();
}

void TForm1::EndBatchStatus() {
  statusTimer_->stop();
  UpdateQueueStatus();
}
