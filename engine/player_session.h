// One open file of the preview player, from Open to Stop: the demuxer, the
// two decoders and the presenter on threads of their own, the sound output,
// the clock and the queues between them.
//
//   demux thread  --packets-->  audio decoder --TAudioBuffer--> sound output
//                 --packets-->  video decoder --pictures-->     presenter
//
// Seeks are numbered (serials). The demuxer starts a seek by clearing the
// packet queues and sending a flush mark with the new serial; everything
// decoded under an older serial is dropped where it arrives. A seek lands on
// its target: decoding starts at the key frame at or before it, and what
// decodes before the target is neither shown nor heard.
//
// Threads: Open, Start, SetPaused, Seek, Abort and the destructor are called
// on the host's main thread. The sink is called on the session's threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_buffer.h"
#include "engine/audio_out.h"
#include "engine/av_helpers.h"
#include "engine/cancel.h"
#include "engine/decode.h"
#include "engine/frame_queue.h"
#include "engine/orientation.h"
#include "engine/player_clock.h"
#include "engine/video_frame.h"

// Where a session reports; called on the session's threads, must not wait
// for the main thread.
class TPlayerSink {
 public:
  virtual ~TPlayerSink() = default;
  // A picture of serial, scaled to the drawing area.
  virtual void Picture(int serial, TVideoFrame&& frame) = 0;
  virtual void Position(int serial, int64_t pts) = 0;
  // Playback of serial reached the end of the file.
  virtual void Ended(int serial) = 0;
  // A thread of the session ended or a seek was carried out: a main thread
  // waiting for either looks again.
  virtual void Changed() = 0;
};

// Player settings that outlive a session; read by the sound output.
struct TPlayerSettings {
  std::atomic<bool> Mute{false};
  std::atomic<int> Volume{128};
};

struct TPacketItem {
  enum Kind { kData, kFlush, kEnd };
  Kind What = kData;
  int Serial = 0;
  av::PacketPtr Packet;          // kData
  int64_t Target = 0;            // kFlush: the seek's target, microseconds
  size_t Bytes() const { return Packet ? static_cast<size_t>(Packet->size) : 0; }
};

struct TPictureItem {
  int Serial = 0;
  bool End = false;  // no picture: the decoder has drained
  av::FramePtr Frame;
  int64_t Pts = 0;       // microseconds from the file start
  int64_t Duration = 0;  // microseconds
  size_t Bytes() const { return 0; }
};

class TPlaySession {
 public:
  TPlaySession(TPlayerSink& sink, const TPlayerSettings& settings);
  // Aborts and joins. The threads never wait for the main thread themselves,
  // but what they log may: call Abort and wait for ThreadsEnded while serving
  // the dispatcher before destroying a session that ran.
  ~TPlaySession();

  // Opens the file, chooses its streams as a conversion does and opens
  // their decoders. False with FFmpeg's text in err.
  bool Open(const std::string& fileName, std::string& err);
  // The open input, for describing it; main thread, before Start.
  const AVFormatContext* Input() const { return format_.get(); }
  int64_t Duration() const { return duration_; }  // microseconds, 0 unknown
  int FrameWidth() const;                          // upright; -1 without video
  int FrameHeight() const;

  // Opens the sound output and starts the threads; pictures are fitted into
  // areaW x areaH. After Open succeeded, once.
  void Start(int areaW, int areaH, bool paused);

  bool Paused() const;
  void SetPaused(bool paused);
  // pts in microseconds from the file start: the first picture shown is the
  // one on show at pts (or the first after it), the sound starts at pts.
  // Returns the serial of the seek.
  int Seek(int64_t pts);
  // The demuxer has carried out the seek of serial (or a later one).
  bool SeekDone(int serial) const;

  // Ends every thread's work soon, blocking reads included; any thread.
  void Abort();
  bool ThreadsEnded() const { return running_.load() == 0; }

  // The picture on show at the video's own size, upright; Width 0 when none.
  TVideoFrame CurrentFrame() const;

 private:
  // A stream that plays: fixed by Open. Its decoder waits in the session
  // until Start hands it to the thread that decodes with it.
  struct TPlayedStream {
    int Index = -1;
    const AVStream* St = nullptr;
    TDecoder Decoder;
    bool Present() const { return Index >= 0; }
  };

  bool OpenStream(int index, TPlayedStream& stream, std::string& err);
  bool Aborted() const { return cancel_.Stopped(); }
  template <class Loop>
  void Spawn(Loop loop);

  // Where the serial being played began: a seek's target (0 for the open).
  struct TLanding {
    int Serial = 0;
    int64_t Target = 0;
  };
  TLanding Landing() const;
  // Wakes the demuxer and the presenter to look again.
  void NotifyControl();

  // player_demux.cpp
  void DemuxLoop();
  bool QueuesHaveEnough() const;
  void CarryOutSeek(int serial, int64_t target);
  // player_decode.cpp
  template <class BeforeSend, class OnFrame, class OnEnd>
  void DecodeLoop(TDecoder& dec, TFrameQueue<TPacketItem>& packets, BeforeSend beforeSend, OnFrame onFrame,
                  OnEnd onEnd);
  void AudioDecodeLoop(TDecoder decoder);
  void VideoDecodeLoop(TDecoder decoder);
  int64_t ToMicros(int64_t ts, const AVStream* st) const;
  // player_present.cpp
  class TPresenter;
  void PresentLoop();

  TPlayerSink& sink_;
  const TPlayerSettings& settings_;
  av::InputFormatPtr format_;
  TPlayedStream audio_, video_;
  int64_t duration_ = 0;
  int64_t startTime_ = 0;  // the file's first time stamp, microseconds
  // A picture's time when its packet tells none. Settled by Open: the
  // demuxer's parsers update what FFmpeg guesses it from while they run.
  int64_t videoFrameUs_ = 40000;
  TOrientation orientation_;  // how the pictures stand upright
  int areaW_ = 0, areaH_ = 0;

  TRunControl cancel_;  // stopped by Abort; FFmpeg's reads look at it too
  std::atomic<int> running_{0};
  std::vector<std::thread> threads_;

  // Control shared with the demuxer and the presenter.
  mutable std::mutex control_;
  std::condition_variable controlChanged_;
  bool paused_ = false;
  int requestedSerial_ = 0;  // Seek numbers its requests
  bool seekPending_ = false;
  int64_t seekTarget_ = 0;
  TLanding landing_;            // the demuxer sets it as it carries a seek out
  std::atomic<int> serial_{0};  // landing_.Serial, for a look without the lock

  TFrameQueue<TPacketItem> audioPackets_;
  TFrameQueue<TPacketItem> videoPackets_;
  TFrameQueue<TPictureItem> pictures_;
  TAudioBuffer audioBuffer_;
  TPlayerClock clock_;
  std::unique_ptr<TAudioOut> audioOut_;

  mutable std::mutex shownMutex_;
  av::FramePtr shown_;  // the picture on show, at its own size
  int64_t shownPts_ = -1;
};
