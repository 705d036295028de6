// The player's events on their way to the host's main thread, in the order
// they arose. Any thread adds them; the main thread delivers them, from one
// delivery posted to the dispatcher at a time, or at once when the player
// must have its earlier events out before the next (Open: the stop of what
// played comes before the new file's open event).
//
// Whether an event is still wanted is decided as it is delivered: events of
// a file that has since been stopped, and pictures, positions and ends from
// before a later seek, are dropped; nothing reaches a player that is gone. Of
// the pictures only the latest waits, so a slow host never piles them up.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/dispatcher.h"
#include "engine/player_types.h"
#include "engine/video_frame.h"

// Where the events that are still wanted go: the host's handlers.
class TPlayerEventTarget {
 public:
  virtual ~TPlayerEventTarget() = default;
  virtual void State(TPlayState state) = 0;
  virtual void Position(int64_t pts) = 0;
  virtual void Picture(TScreenHandle screen, const TVideoFrame& frame) = 0;
};

class TPlayerEvents : public std::enable_shared_from_this<TPlayerEvents> {
 public:
  explicit TPlayerEvents(TDispatcher& dispatcher) : dispatcher_(dispatcher) {}

  // Main thread only: what decides whether an event is still wanted.
  TPlayerEventTarget* Target = nullptr;  // null once the player is gone
  TScreenHandle Screen = nullptr;  // handed back with each picture
  uint64_t Session = 0;            // the open file's number; 0 = none
  int Serial = 0;                  // the last seek asked for in that file

  // Any thread. A state of the player itself (play, pause, resume, stop).
  void State(TPlayState state);
  // Any thread. Events of file session in seek serial.
  void Position(uint64_t session, int serial, int64_t pts);
  void Ended(uint64_t session, int serial);
  void Picture(uint64_t session, int serial, TVideoFrame&& frame);

  // Main thread: delivers every event added so far, in order.
  void Deliver();

 private:
  struct Event {
    enum Kind { kState, kPosition, kEnd, kPicture } What = kState;
    uint64_t Session = 0;
    int Serial = 0;
    TPlayState StateValue = TPlayState::psStop;
    int64_t Pts = 0;
  };
  void Add(Event e, std::optional<TVideoFrame> picture = std::nullopt);
  void Dispatch(const Event& e, std::optional<TVideoFrame>& picture);

  TDispatcher& dispatcher_;
  std::mutex mutex_;
  std::deque<Event> queue_;
  bool posted_ = false;                 // a delivery is on its way
  // The latest picture, its file and serial, for the picture event queued.
  std::optional<TVideoFrame> picture_;
  uint64_t pictureSession_ = 0;
  int pictureSerial_ = 0;
  bool pictureQueued_ = false;
};
