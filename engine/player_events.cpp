/*
 * Collects player events from any thread under a mutex and hands them to the main thread through
 * the dispatcher. Add appends an event and posts at most one Deliver at a time. Deliver swaps the
 * queue out, and Dispatch checks each event against the current Session and Serial. Pictures are
 * held apart from the queue, so only the latest waits.
 */
#include "engine/player_events.h"

void TPlayerEvents::State(TPlayState state) {
  Event e;
  e.What = Event::kState;
  e.StateValue = state;
  Add(e);
}

void TPlayerEvents::Position(uint64_t session, int serial, int64_t pts) {
  Add(Event{Event::kPosition, session, serial, TPlayState::psStop, pts});
}

void TPlayerEvents::Ended(uint64_t session, int serial) {
  Add(Event{Event::kEnd, session, serial, TPlayState::psEnd, 0});
}

void TPlayerEvents::Picture(uint64_t session, int serial, TVideoFrame&& frame) {
  Add(Event{Event::kPicture, session, serial, TPlayState::psStop, 0}, std::move(frame));
}

void TPlayerEvents::Add(Event e, std::optional<TVideoFrame> picture) {
  {
    std::lock_guard lock(mutex_);
    if (e.What == Event::kPicture) {
      picture_ = std::move(picture);
      pictureSession_ = e.Session;
      pictureSerial_ = e.Serial;
      if (pictureQueued_) return;  // the queued picture event shows this one
      pictureQueued_ = true;
    }
    queue_.push_back(e);
    // A delivery already posted also takes this event, because Deliver swaps the queue only once
    // it runs.
    if (posted_) return;
    posted_ = true;
  }
  // Posted outside the lock; the shared pointer keeps this object alive until the delivery runs.
  dispatcher_.Post([self = shared_from_this()] { self->Deliver(); });
}

void TPlayerEvents::Deliver() {
  std::deque<Event> events;
  {
    // What comes while these are delivered comes with a delivery of its own,
    // so that the host looks at its own state between them.
    std::lock_guard lock(mutex_);
    events.swap(queue_);
    posted_ = false;
  }
  for (Event& e : events) {
    std::optional<TVideoFrame> picture;
    if (e.What == Event::kPicture) {
      std::lock_guard lock(mutex_);
      // The picture is taken when delivered, so a newer one stored after the event was queued is
      // the one shown.
      picture.swap(picture_);
      e.Session = pictureSession_;
      e.Serial = pictureSerial_;
      pictureQueued_ = false;
    }
    Dispatch(e, picture);
  }
}

void TPlayerEvents::Dispatch(const Event& e, std::optional<TVideoFrame>& picture) {
  TPlayerEventTarget* target = Target;
  if (!target) return;
  // State events always pass; the other kinds pass only for the open file and its latest seek
  // serial.
  const bool current = e.Session == Session && e.Serial == Serial;
  switch (e.What) {
    case Event::kState:
      target->State(e.StateValue);
      break;
    case Event::kPosition:
      if (current) target->Position(e.Pts);
      break;
    case Event::kEnd:
      if (current) target->State(TPlayState::psEnd);
      break;
    case Event::kPicture:
      if (current && picture) target->Picture(Screen, *picture);
      break;
  }
}
