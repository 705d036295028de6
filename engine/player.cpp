#include "engine/player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <list>

#include "engine/logger.h"
#include "engine/player_events.h"
#include "engine/player_session.h"
#include "engine/probe.h"

namespace {

// Hands a session's reports to the player's events, named by its file.
class TSessionSink final : public TPlayerSink {
 public:
  TSessionSink(TDispatcher& dispatcher, std::shared_ptr<TPlayerEvents> events, uint64_t session)
      : dispatcher_(dispatcher), events_(std::move(events)), session_(session) {}

  void Picture(int serial, TVideoFrame&& frame) override { events_->Picture(session_, serial, std::move(frame)); }
  void Position(int serial, int64_t pts) override { events_->Position(session_, serial, pts); }
  void Ended(int serial) override { events_->Ended(session_, serial); }
  void Changed() override { dispatcher_.Wake(); }

 private:
  TDispatcher& dispatcher_;
  const std::shared_ptr<TPlayerEvents> events_;
  const uint64_t session_;
};

// The host's handlers, as the player's events reach them.
class THandlers final : public TPlayerEventTarget {
 public:
  explicit THandlers(TFFPlayer& player) : player_(player) {}
  void State(TPlayState state) override {
    if (player_.OnState) player_.OnState(state);
  }
  void Position(int64_t pts) override {
    if (player_.OnPosition) player_.OnPosition(pts);
  }
  void Picture(TScreenHandle screen, const TVideoFrame& frame) override {
    if (player_.OnVideoFrame) player_.OnVideoFrame(screen, frame);
  }

 private:
  TFFPlayer& player_;
};

// An open file: the sink outlives the session that reports to it.
struct TOpenFile {
  TOpenFile(TDispatcher& dispatcher, std::shared_ptr<TPlayerEvents> events, uint64_t id,
            const TPlayerSettings& settings)
      : Sink(dispatcher, std::move(events), id), Session(Sink, settings) {}
  TSessionSink Sink;
  TPlaySession Session;
};

}  // namespace

struct TFFPlayer::Impl {
  Impl(TDispatcher& d, TFFPlayer& player) : dispatcher(d), handlers(player) {}

  TDispatcher& dispatcher;
  THandlers handlers;
  const std::shared_ptr<TPlayerEvents> events = std::make_shared<TPlayerEvents>(dispatcher);
  TPlayerSettings settings;
  bool loaded = false;
  std::string lastErr;
  TFFProbe probe;
  uint64_t lastSession = 0;
  std::unique_ptr<TOpenFile> open;
  // Stopped without waiting: their threads are ending; destroyed once ended.
  std::list<std::unique_ptr<TOpenFile>> retired;

  // Destroys the retired files whose threads have ended; with wait, all of
  // them, serving the dispatcher meanwhile, as a thread of theirs may wait
  // in Send for the main thread (a log line).
  void Reap(bool wait) {
    for (auto it = retired.begin(); it != retired.end();) {
      TPlaySession& s = (*it)->Session;
      if (wait) dispatcher.ServeUntil([&s] { return s.ThreadsEnded(); });
      if (s.ThreadsEnded())
        it = retired.erase(it);
      else
        ++it;
    }
  }
};

TFFPlayer::TFFPlayer(TDispatcher& dispatcher) : d_(std::make_unique<Impl>(dispatcher, *this)) {
  d_->events->Target = &d_->handlers;
}

TFFPlayer::~TFFPlayer() {
  // Nothing added so far reaches the handlers any more.
  d_->events->Target = nullptr;
  Stop(true);
}

bool TFFPlayer::AVLibLoaded() const { return d_->loaded; }

bool TFFPlayer::LoadAVLib(const std::string& /*folder*/) {
  std::string err;
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  if (sdl.major != SDL_MAJOR_VERSION)
    err = "SDL " + std::to_string(sdl.major) + " does not match the version " + std::to_string(SDL_MAJOR_VERSION) +
          " the player was built for";
  if (!err.empty() || !av::CheckLibraryVersions(&err)) {
    d_->lastErr = err;
    return false;
  }
  d_->loaded = true;
  return true;
}

const std::string& TFFPlayer::LastErrMsg() const { return d_->lastErr; }

bool TFFPlayer::Open(const std::string& fileName, TScreenHandle screen, bool paused) {
  Stop(true);
  // What played is over for the host too (psStop: its surface is cleared)
  // before it hears of the new file.
  d_->events->Deliver();
  if (!d_->loaded && !LoadAVLib({})) return false;
  auto file = std::make_unique<TOpenFile>(d_->dispatcher, d_->events, ++d_->lastSession, d_->settings);
  std::string err;
  if (!file->Session.Open(fileName, err)) {
    d_->lastErr = fileName + ": " + err;
    return false;
  }
  d_->probe.Describe(file->Session.Input(), fileName);
  d_->events->Screen = screen;
  d_->events->Session = d_->lastSession;
  d_->events->Serial = 0;
  TPlaySession& s = file->Session;
  d_->open = std::move(file);
  int areaW = s.FrameWidth(), areaH = s.FrameHeight();
  if (OnFileOpen) OnFileOpen(s.Duration(), s.FrameWidth(), s.FrameHeight(), areaW, areaH);
  // The handler may have stopped the player, or opened another file.
  if (!d_->open || &d_->open->Session != &s) return true;
  s.Start(areaW, areaH, paused);
  d_->events->State(paused ? TPlayState::psPause : TPlayState::psPlay);
  return true;
}

void TFFPlayer::Stop(bool wait) {
  if (d_->open) {
    d_->open->Session.Abort();
    d_->retired.push_back(std::move(d_->open));
    d_->events->Session = 0;
    d_->events->State(TPlayState::psStop);
    d_->probe.Close();
  }
  d_->Reap(wait);
}

void TFFPlayer::Pause() {
  if (!d_->open || d_->open->Session.Paused()) return;
  d_->open->Session.SetPaused(true);
  d_->events->State(TPlayState::psPause);
}

void TFFPlayer::Resume() {
  if (!d_->open || !d_->open->Session.Paused()) return;
  d_->open->Session.SetPaused(false);
  d_->events->State(TPlayState::psResume);
}

void TFFPlayer::Seek(int64_t pts, int flags, bool wait) {
  if (!d_->open) return;
  TPlaySession& s = d_->open->Session;
  (void)flags;  // both land on pts (player.h)
  const int serial = s.Seek(pts);
  d_->events->Serial = serial;
  if (wait) d_->dispatcher.ServeUntil([&] { return s.SeekDone(serial) || s.ThreadsEnded(); });
}

bool TFFPlayer::Mute() const { return d_->settings.Mute.load(); }
void TFFPlayer::SetMute(bool on) { d_->settings.Mute = on; }
int TFFPlayer::AudioVolume() const { return d_->settings.Volume.load(); }
void TFFPlayer::SetAudioVolume(int volume) { d_->settings.Volume = std::clamp(volume, 0, 128); }

TScreenHandle TFFPlayer::ScreenHandle() const { return d_->events->Screen; }

TVideoFrame TFFPlayer::CurrentFrame() const {
  return d_->open ? d_->open->Session.CurrentFrame() : TVideoFrame{};
}

void TFFPlayer::UpdateScreenPosition() {}

const TFFProbe& TFFPlayer::AVProbe() const { return d_->probe; }
