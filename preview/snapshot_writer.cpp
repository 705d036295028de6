/*
 * Encodes a 24-bit RGB frame into an in-memory byte array, through Qt's image writers for BMP, JPG
 * and PNG or through giflib for GIF. Only then does it create the target file exclusively and
 * write the bytes. Because encoding finishes before any file exists, an encoding failure leaves
 * nothing on disk. SnapshotFileName probes numbered names until one is neither a file nor a link,
 * and the exclusive create still refuses a name taken in between. Failures return through Fail,
 * which fills reason only when a pointer was given.
 */
#include "preview/snapshot_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

bool Fail(QString* reason, const QString& text) {
  if (reason) *reason = text;
  return false;
}

// Qt's writers: BMP, JPG and PNG.
bool EncodeWithQt(const TVideoFrame& frame, TSnapshotType type, QByteArray& out, QString* reason) {
  // A view of the frame's bytes; the frame outlives the image.
  const QImage image(frame.Rgb.data(), frame.Width, frame.Height, frame.Width * 3, QImage::Format_RGB888);
  // The QBuffer over out makes the writer append the encoded file to the caller's byte array.
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, type == TSnapshotType::stBMP   ? "bmp"
                               : type == TSnapshotType::stJPG ? "jpg"
                                                              : "png");
  // JPG is written at quality 90 as plain baseline output, with neither progressive scan nor
  // optimized tables.
  if (type == TSnapshotType::stJPG) {
    writer.setQuality(90);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
  }
  if (!writer.write(image)) return Fail(reason, writer.errorString());
  return true;
}

// The output callback giflib calls. UserData is the QByteArray given to EGifOpen, and returning n
// tells giflib every byte was taken.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<QByteArray*>(gif->UserData);
  out->append(reinterpret_cast<const char*>(data), n);
  return n;
}

// giflib: the colours reduced to a palette of 256 (median cut), one image.
bool EncodeGif(const TVideoFrame& frame, QByteArray& out, QString* reason) {
  // GIF screen and image sizes are 16-bit fields, hence the limit.
  const unsigned w = static_cast<unsigned>(frame.Width), h = static_cast<unsigned>(frame.Height);
  if (w > 65535 || h > 65535) return Fail(reason, QStringLiteral("GIF pictures are at most 65535 pixels wide and high"));
  const size_t pixels = static_cast<size_t>(w) * h;
  // The quantizer takes separate channel planes, while the frame is interleaved RGB: pixel i's
  // bytes sit at 3i, 3i+1 and 3i+2.
  std::vector<GifByteType> r(pixels), g(pixels), b(pixels), indices(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    r[i] = frame.Rgb[i * 3];
    g[i] = frame.Rgb[i * 3 + 1];
    b[i] = frame.Rgb[i * 3 + 2];
  }
  // colours is in/out, and the quantizer may lower it. The colour map is still made with 256
  // entries, and unused entries stay zero from the initializer.
  int colours = 256;
  GifColorType palette[256] = {};
  if (GifQuantizeBuffer(w, h, &colours, r.data(), g.data(), b.data(), indices.data(), palette) == GIF_ERROR)
    return Fail(reason, QStringLiteral("GIF colour reduction failed"));
  int err = 0;
  GifFileType* gif = EGifOpen(&out, &AppendToBytes, &err);
  if (!gif) return Fail(reason, QString::fromUtf8(GifErrorString(err)));
  ColorMapObject* map = GifMakeMapObject(256, palette);
  bool ok = map && EGifPutScreenDesc(gif, static_cast<int>(w), static_cast<int>(h), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, static_cast<int>(w), static_cast<int>(h), false, nullptr) == GIF_OK;
  // Writes one EGifPutLine per row of w indices, and the loop stops at the first failure.
  for (unsigned y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * w, static_cast<int>(w)) == GIF_OK;
  // gif->Error holds giflib's last error; it is read here because the close below frees gif.
  if (!ok) err = gif->Error;
  GifFreeMapObject(map);
  int closeErr = 0;
  // The close always runs so gif is freed. Its error counts only when nothing failed before, so
  // the first error is the one reported.
  if (EGifCloseFile(gif, &closeErr) == GIF_ERROR && ok) {
    ok = false;
    err = closeErr;
  }
  // When a step failed without giflib recording an error (for example GifMakeMapObject returning
  // null), the reason falls back to the out-of-memory message.
  if (!ok) return Fail(reason, QString::fromUtf8(GifErrorString(err ? err : E_GIF_ERR_NOT_ENOUGH_MEM)));
  return true;
}

// Creates path, which must not exist yet, with bytes; on failure removes
// what it created.
bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* reason) {
  const QByteArray name = QFile::encodeName(path);
  // With O_CREAT, O_EXCL makes the open fail when anything already exists at path, even a symlink,
  // so no existing file is overwritten.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(reason, QString::fromLocal8Bit(std::strerror(errno)));
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  int err = 0;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    // A write interrupted by a signal is retried. A short write advances p and loops for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes written sets EIO, so the loop cannot spin forever.
      err = n < 0 ? errno : EIO;
      break;
    }
    p += n;
    left -= n;
  }
  // close can still fail after every write succeeded; its errno is used only when no earlier error
  // was recorded.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) return true;
  ::unlink(name.constData());
  return Fail(reason, QString::fromLocal8Bit(std::strerror(err)));
}

}  // namespace

QString SnapshotExtension(TSnapshotType type) {
  switch (type) {
    case TSnapshotType::stBMP: return QStringLiteral("bmp");
    case TSnapshotType::stJPG: return QStringLiteral("jpg");
    case TSnapshotType::stGIF: return QStringLiteral("gif");
    case TSnapshotType::stPNG: return QStringLiteral("png");
  }
  return {};
}

QString SnapshotFileName(const QString& folder, const QString& previewedFile, TSnapshotType type) {
  QString base = QFileInfo(previewedFile).fileName();
  // A leading dot starts a name, not an extension.
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) base.truncate(dot);
  QString dir = folder;
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  const QString stem = (dir == QLatin1String("/") ? dir : dir + QLatin1Char('/')) + base + QLatin1Char('_');
  const QString ext = QLatin1Char('.') + SnapshotExtension(type);
  // Example: folder "/pics/", file "clip.mp4", PNG tries "/pics/clip_1.png", then
  // "/pics/clip_2.png" and so on. isSymLink also catches a dangling link, for which exists() is
  // false.
  for (qint64 n = 1;; ++n) {
    const QString path = stem + QString::number(n) + ext;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return path;
  }
}

bool WriteSnapshot(const TVideoFrame& frame, TSnapshotType type, const QString& path, QString* reason) {
  // The buffer must hold exactly Width × Height × 3 bytes, because both encoders index it
  // directly.
  if (frame.Width <= 0 || frame.Height <= 0 ||
      frame.Rgb.size() != static_cast<size_t>(frame.Width) * frame.Height * 3)
    return Fail(reason, QStringLiteral("no picture"));
  QByteArray bytes;
  const bool encoded =
      type == TSnapshotType::stGIF ? EncodeGif(frame, bytes, reason) : EncodeWithQt(frame, type, bytes, reason);
  return encoded && WriteNewFile(path, bytes, reason);
}
