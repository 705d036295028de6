// The preview player: plays one file with sound (SDL) and hands its pictures
// to the host, which draws them into its screen.
//
// Threads: every method is called on the host's main thread. Decoding and
// sound run on the player's own threads; the events run on the main thread
// through the dispatcher, in the order they arose. Events of a file that has
// since been stopped, and pictures, positions and ends from before a later
// Seek, are not delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/dispatcher.h"
#include "engine/player_types.h"
#include "engine/video_frame.h"

class TFFProbe;

class TFFPlayer {
 public:
  explicit TFFPlayer(TDispatcher& dispatcher);
  ~TFFPlayer();  // stops, waiting; no event follows
  TFFPlayer(const TFFPlayer&) = delete;
  TFFPlayer& operator=(const TFFPlayer&) = delete;

  // The FFmpeg and SDL libraries are linked in; loading checks that the ones
  // found at run time are those the player was built for. folder is not
  // used. Open loads them itself when needed.
  bool AVLibLoaded() const;
  bool LoadAVLib(const std::string& folder);
  const std::string& LastErrMsg() const;

  TVideoDriver VideoDriver = TVideoDriver::vdDefault;
  TAudioDriver AudioDriver = TAudioDriver::adDefault;

  // Stops whatever plays and delivers its psStop (with any earlier event),
  // opens the file and runs OnFileOpen before it returns, then raises
  // psPlay, or psPause when paused: the first picture shows and playback
  // waits for Resume. False with LastErrMsg ("file: " and FFmpeg's text)
  // when the file cannot be opened or nothing in it can be decoded. Without a sound device the file plays silently on the
  // system clock (a line goes to the engine log).
  bool Open(const std::string& fileName, TScreenHandle screen, bool paused);
  // Raises psStop. With wait, returns once the player's threads have ended
  // (serving the dispatcher meanwhile; inside a sent call, where that wait
  // could never end, it returns at once and they end later). No effect when
  // nothing is open.
  void Stop(bool wait);
  // psPause / psResume; no effect when already so or nothing is open.
  void Pause();
  void Resume();
  // pts in microseconds from the start of the file. Playback lands on pts
  // with either flag: decoding starts at the key frame at or before pts, and
  // nothing before pts is shown or heard; the first picture shown is the one
  // on show at pts (or the first after it), the position reported is pts.
  // Also while paused: the picture there shows. Returns at once unless wait
  // (then once the seek is under way). No effect when nothing is open.
  void Seek(int64_t pts, int flags, bool wait);

  bool Mute() const;
  void SetMute(bool on);  // at once, and for later files
  int AudioVolume() const;
  void SetAudioVolume(int volume);  // 0..128 (clamped), default 128

  // The screen handed to the last Open.
  TScreenHandle ScreenHandle() const;
  // The picture on show at the video's own size, turned upright as the file
  // asks (a phone's portrait film comes out tall); Width 0 when nothing
  // shows (nothing open, stopped, no video, or no picture decoded yet).
  TVideoFrame CurrentFrame() const;
  // The host's window moved; nothing to do, as the host draws the pictures.
  void UpdateScreenPosition();
  // The probe of the open file (FileInfoText); not loaded when none is open.
  const TFFProbe& AVProbe() const;

  // During Open, on the calling thread: duration (microseconds, 0 =
  // unknown), frame size as shown, upright (-1 x -1 when the file has no
  // video). The handler answers the size of the drawing area (preset to the
  // frame size).
  std::function<void(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                     int& screenHeight)>
      OnFileOpen;
  // The playback position (microseconds from the file start), about five
  // times a second while playing, and once after an open or a seek lands
  // (with its first picture, when the file has pictures), also while paused.
  std::function<void(int64_t pts)> OnPosition;
  // psEnd: playback reached the end of the file, once; the player stays
  // open, so a Seek plays again.
  std::function<void(TPlayState state)> OnState;
  // A new picture to draw, already scaled to the answered drawing area with
  // the aspect kept (the host centres it), with its time (Pts). Posted, never blocking the
  // player: when the host falls behind, only the latest picture waits.
  std::function<void(TScreenHandle screen, const TVideoFrame& frame)> OnVideoFrame;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
