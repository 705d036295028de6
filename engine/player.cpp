#include "engine/player.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/logger.h"
#include "engine/player_session.h"
#include "engine/probe.h"

namespace {

// What posted events look at when they run on the main thread: whether the
// player still lives and whether the event is still current. Main thread only.
struct TEventGate {
  TFFPlayer* Owner = nullptr;
  TScreenHandle Screen = nullptr;
  uint64_t Session = 0;  // the open file's number; 0 = none
  int Serial = 0;        // the last seek asked for in that file
};

// The latest picture not yet handed to the host; at most one delivery is
// posted at a time, so a slow host never piles pictures up.
struct TPictureSlot {
  std::mutex Mutex;
  std::optional<TVideoFrame> Latest;
  bool Posted = false;
};

// Turns a session's reports into posted events.
class TSessionSink final : public TPlayerSink {
 public:
  TSessionSink(TDispatcher& dispatcher, std::weak_ptr<TEventGate> gate, uint64_t session)
      : dispatcher_(dispatcher), gate_(std::move(gate)), session_(session) {}

  void Picture(TVideoFrame&& frame) override {
    {
      std::lock_guard lock(slot_->Mutex);
      slot_->Latest = std::move(frame);
      if (slot_->Posted) return;
      slot_->Posted = true;
    }
    dispatcher_.Post([gate = gate_, session = session_, slot = slot_] {
      std::optional<TVideoFrame> frame;
      {
        std::lock_guard lock(slot->Mutex);
        frame.swap(slot->Latest);
        slot->Posted = false;
      }
      auto g = gate.lock();
      if (frame && g && g->Session == session && g->Owner->OnVideoFrame)
        g->Owner->OnVideoFrame(g->Screen, *frame);
    });
  }

  void Position(int serial, int64_t pts) override {
    dispatcher_.Post([gate = gate_, session = session_, serial, pts] {
      auto g = gate.lock();
      if (g && g->Session == session && g->Serial == serial && g->Owner->OnPosition)
        g->Owner->OnPosition(pts);
    });
  }

  void Changed() override { dispatcher_.Wake(); }

  void Ended(int serial) override {
    dispatcher_.Post([gate = gate_, session = session_, serial] {
      auto g = gate.lock();
      if (g && g->Session == session && g->Serial == serial && g->Owner->OnState)
        g->Owner->OnState(TPlayState::psEnd);
    });
  }

 private:
  TDispatcher& dispatcher_;
  std::weak_ptr<TEventGate> gate_;
  const uint64_t session_;
  std::shared_ptr<TPictureSlot> slot_ = std::make_shared<TPictureSlot>();
};

// An open file: the sink outlives the session that reports to it.
struct TOpenFile {
  TOpenFile(TDispatcher& dispatcher, std::weak_ptr<TEventGate> gate, uint64_t id,
            const TPlayerSettings& settings)
      : Sink(dispatcher, std::move(gate), id), Session(Sink, settings) {}
  TSessionSink Sink;
  TPlaySession Session;
};

bool SameMajor(unsigned runtime, unsigned built, const char* name, std::string& err) {
  if ((runtime >> 16) == built) return true;
  err = std::string(name) + " " + std::to_string(built) + " expected, " +
        std::to_string(runtime >> 16) + " found";
  return false;
}

}  // namespace

struct TFFPlayer::Impl {
  explicit Impl(TDispatcher& d) : dispatcher(d) {}

  TDispatcher& dispatcher;
  std::shared_ptr<TEventGate> gate = std::make_shared<TEventGate>();
  TPlayerSettings settings;
  bool loaded = false;
  std::string lastErr;
  TFFProbe probe;
  uint64_t lastSession = 0;
  std::unique_ptr<TOpenFile> open;
  // Stopped without waiting: their threads are ending; destroyed once ended.
  std::list<std::unique_ptr<TOpenFile>> retired;

  void PostState(TPlayState state) {
    dispatcher.Post([gate = std::weak_ptr<TEventGate>(gate), state] {
      auto g = gate.lock();
      if (g && g->Owner->OnState) g->Owner->OnState(state);
    });
  }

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

TFFPlayer::TFFPlayer(TDispatcher& dispatcher) : d_(std::make_unique<Impl>(dispatcher)) {
  d_->gate->Owner = this;
}

TFFPlayer::~TFFPlayer() {
  // Nothing posted so far reaches the handlers any more.
  d_->gate.reset();
  Stop(true);
}

bool TFFPlayer::AVLibLoaded() const { return d_->loaded; }

bool TFFPlayer::LoadAVLib(const std::string& /*folder*/) {
  std::string err;
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  if (SameMajor(avformat_version(), LIBAVFORMAT_VERSION_MAJOR, "libavformat", err) &&
      SameMajor(avcodec_version(), LIBAVCODEC_VERSION_MAJOR, "libavcodec", err) &&
      SameMajor(swscale_version(), LIBSWSCALE_VERSION_MAJOR, "libswscale", err) &&
      SameMajor(swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR, "libswresample", err) &&
      SameMajor(unsigned{sdl.major} << 16, SDL_MAJOR_VERSION, "SDL", err)) {
    d_->loaded = true;
    return true;
  }
  d_->lastErr = err;
  return false;
}

const std::string& TFFPlayer::LastErrMsg() const { return d_->lastErr; }

bool TFFPlayer::Open(const std::string& fileName, TScreenHandle screen, bool paused) {
  Stop(true);
  if (!d_->loaded && !LoadAVLib({})) return false;
  auto file = std::make_unique<TOpenFile>(d_->dispatcher, d_->gate, ++d_->lastSession, d_->settings);
  std::string err;
  if (!file->Session.Open(fileName, err)) {
    d_->lastErr = fileName + ": " + err;
    return false;
  }
  d_->probe.Describe(file->Session.Input(), fileName);
  d_->gate->Screen = screen;
  d_->gate->Session = d_->lastSession;
  d_->gate->Serial = 0;
  TPlaySession& s = file->Session;
  d_->open = std::move(file);
  int areaW = s.FrameWidth(), areaH = s.FrameHeight();
  if (OnFileOpen) OnFileOpen(s.Duration(), s.FrameWidth(), s.FrameHeight(), areaW, areaH);
  // The handler may have stopped the player, or opened another file.
  if (!d_->open || &d_->open->Session != &s) return true;
  s.Start(areaW, areaH, paused);
  d_->PostState(paused ? TPlayState::psPause : TPlayState::psPlay);
  return true;
}

void TFFPlayer::Stop(bool wait) {
  if (d_->open) {
    d_->open->Session.Abort();
    d_->retired.push_back(std::move(d_->open));
    if (d_->gate) {
      d_->gate->Session = 0;
      d_->PostState(TPlayState::psStop);
    }
    d_->probe.Close();
  }
  d_->Reap(wait);
}

void TFFPlayer::Pause() {
  if (!d_->open || d_->open->Session.Paused()) return;
  d_->open->Session.SetPaused(true);
  d_->PostState(TPlayState::psPause);
}

void TFFPlayer::Resume() {
  if (!d_->open || !d_->open->Session.Paused()) return;
  d_->open->Session.SetPaused(false);
  d_->PostState(TPlayState::psResume);
}

void TFFPlayer::Seek(int64_t pts, int flags, bool wait) {
  if (!d_->open) return;
  TPlaySession& s = d_->open->Session;
  const int serial = s.Seek(pts, (flags & sfAny) != 0);
  d_->gate->Serial = serial;
  if (wait) d_->dispatcher.ServeUntil([&] { return s.SeekDone(serial) || s.ThreadsEnded(); });
}

bool TFFPlayer::Mute() const { return d_->settings.Mute.load(); }
void TFFPlayer::SetMute(bool on) { d_->settings.Mute = on; }
int TFFPlayer::AudioVolume() const { return d_->settings.Volume.load(); }
void TFFPlayer::SetAudioVolume(int volume) { d_->settings.Volume = std::clamp(volume, 0, 128); }

TScreenHandle TFFPlayer::ScreenHandle() const { return d_->gate ? d_->gate->Screen : nullptr; }

TVideoFrame TFFPlayer::CurrentFrame() const {
  return d_->open ? d_->open->Session.CurrentFrame() : TVideoFrame{};
}

void TFFPlayer::UpdateScreenPosition() {}

const TFFProbe& TFFPlayer::AVProbe() const { return d_->probe; }
