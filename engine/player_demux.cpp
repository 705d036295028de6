// The demux thread: reads packets for the decoders, carries out seeks and
// marks the end of the file.
#include "engine/logger.h"
#include "engine/player_session.h"

namespace {
// The demuxer reads ahead until every stream has this many packets queued,
// or until the queues hold this many bytes (streams lying far apart in the
// file fill one queue while the other waits for its first packet).
constexpr size_t kEnoughPackets = 25;
constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;
}  // namespace

bool TPlaySession::QueuesHaveEnough() const {
  if (audioPackets_.Bytes() + videoPackets_.Bytes() > kMaxQueuedBytes) return true;
  const bool audioEnough = !audio_.Present() || audioPackets_.Size() >= kEnoughPackets;
  const bool videoEnough = !video_.Present() || videoPackets_.Size() >= kEnoughPackets;
  return audioEnough && videoEnough;
}

void TPlaySession::CarryOutSeek(int serial, int64_t target) {
  const int64_t ts = target + startTime_;
  // At or before the target: a key frame to start decoding from.
  const int r = avformat_seek_file(format_.get(), -1, INT64_MIN, ts, ts, 0);
  if (r < 0 && !Aborted())
    EngineLog(TLogLevel::llWarning, "player: seek to " + std::to_string(target) + ": " + av::ErrorText(r));
  // The clock and the sound buffer first, so nothing of the old serial
  // counts once the new one is current.
  audioBuffer_.Reset(serial);
  clock_.Reset(serial, target);
  {
    std::lock_guard lock(control_);
    landing_ = {serial, target};
    serial_ = serial;
  }
  for (auto* q : {&audioPackets_, &videoPackets_}) {
    q->Clear();
    TPacketItem flush;
    flush.What = TPacketItem::kFlush;
    flush.Serial = serial;
    flush.Target = target;
    q->TryPush(std::move(flush));
  }
  NotifyControl();
  sink_.Changed();
}

void TPlaySession::DemuxLoop() {
  int serial = 0;
  bool atEnd = false;
  av::PacketPtr pkt(av_packet_alloc());
  while (!Aborted() && pkt) {
    {
      std::unique_lock lock(control_);
      // Wakes for a seek, an abort, or a decoder taking packets.
      controlChanged_.wait(lock, [&] { return Aborted() || seekPending_ || (!atEnd && !QueuesHaveEnough()); });
      if (Aborted()) break;
      if (seekPending_) {
        seekPending_ = false;
        serial = requestedSerial_;
        const int64_t target = seekTarget_;
        lock.unlock();
        CarryOutSeek(serial, target);
        atEnd = false;
        continue;
      }
    }
    const int r = av_read_frame(format_.get(), pkt.get());
    if (r == AVERROR(EAGAIN)) continue;
    if (r < 0) {
      if (Aborted()) break;
      if (r != AVERROR_EOF)
        EngineLog(TLogLevel::llWarning, "player: reading stopped: " + av::ErrorText(r));
      // A read error ends the file as its end would; a seek starts over.
      for (auto* q : {&audioPackets_, &videoPackets_}) {
        TPacketItem end;
        end.What = TPacketItem::kEnd;
        end.Serial = serial;
        q->TryPush(std::move(end));
      }
      atEnd = true;
      continue;
    }
    auto* q = pkt->stream_index == audio_.Index   ? &audioPackets_
              : pkt->stream_index == video_.Index ? &videoPackets_
                                                   : nullptr;
    if (q) {
      av::PacketPtr data(av_packet_alloc());
      if (data) {
        av_packet_move_ref(data.get(), pkt.get());
        q->TryPush(TPacketItem{TPacketItem::kData, serial, std::move(data)});
      }
    }
    av_packet_unref(pkt.get());
  }
}
