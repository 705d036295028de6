// Snapshot names and the four image writers: each file is read back and
// checked for what its type promises.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdlib>

#include "preview/snapshot_writer.h"

namespace {

// Many colours (more than a GIF palette holds), odd sizes.
TVideoFrame Gradient(int w = 37, int h = 21) {
  // Red rises and blue falls across x, and green rises down y. Dividing by w-1 and h-1 puts 255 at
  // the last column and row, so the default 37x21 frame holds far more colours than a 256-entry
  // palette.
  TVideoFrame f;
  f.Width = w;
  f.Height = h;
  f.Rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f.Rgb[(static_cast<size_t>(y) * w + x) * 3];
      // With w=37, x=36 gives 36*255/36 = 255 and x=18 gives 18*255/36 = 127.
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = static_cast<uint8_t>(255 - x * 255 / (w - 1));
    }
  return f;
}

// Reads n bytes starting at offset at as a little-endian unsigned value. The loop starts from the
// highest byte and shifts earlier bytes in below it, so the bytes 18 00 read as 24.
uint32_t Le(const QByteArray& b, int at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The largest difference of a colour channel between the file and the frame.
int WorstChannelError(const QImage& read, const TVideoFrame& f) {
  int worst = 0;
  // Converting to RGB888 lets a palette or alpha layout in the file be compared byte for byte with
  // the frame's packed RGB rows.
  const QImage rgb = read.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(rgb.constScanLine(y)[x * 3 + c] -
                                         f.Rgb[(static_cast<size_t>(y) * f.Width + x) * 3 + c]));
  return worst;
}

// Walks the JPEG segments up to the picture data; returns the markers seen
// and the first value of the first quantisation table.
std::vector<int> JpegMarkers(const QByteArray& b, int& firstQuant) {
  std::vector<int> markers;
  firstQuant = -1;
  // Offset 2 skips the start-of-image marker. Each segment is FF, a marker byte and a two-byte
  // big-endian length that counts itself but not the marker, hence the step of 2 + length.
  int at = 2;
  // The walk stops at the first byte that is not FF, or when fewer than four bytes remain for a
  // marker and its length.
  while (at + 4 <= b.size() && static_cast<uint8_t>(b[at]) == 0xFF) {
    const int marker = static_cast<uint8_t>(b[at + 1]);
    markers.push_back(marker);
    const int length = (static_cast<uint8_t>(b[at + 2]) << 8) | static_cast<uint8_t>(b[at + 3]);
    // In a DQT segment, b[at+4] is the table's precision and id byte, so the table's first value
    // sits at at+5. Only the first such segment is recorded.
    if (marker == 0xDB && firstQuant < 0) firstQuant = static_cast<uint8_t>(b[at + 5]);
    if (marker == 0xDA) break;  // start of scan
    at += 2 + length;
  }
  return markers;
}

// One row of the writer suite: the type to write, the format name QImageReader should report, and
// the per-channel error tolerated. That error is 0 for lossless BMP and PNG, and 40 for JPEG's
// compression and GIF's reduced palette.
struct TypeCase {
  TSnapshotType type;
  const char* qtFormat;
  int worstError;  // per channel, after reading back
};

class SnapshotWriter : public ::testing::TestWithParam<TypeCase> {
 protected:
  QTemporaryDir dir;
};

}  // namespace

TEST_P(SnapshotWriter, WritesAFileOfItsTypeThatReadsBack) {
  const TypeCase c = GetParam();
  ASSERT_TRUE(dir.isValid());
  const TVideoFrame frame = Gradient();
  // The first snapshot of song.avi in an empty folder is number 1. The extension comes from
  // SnapshotExtension, which also names the instantiations.
  const QString path = SnapshotFileName(dir.path(), "/media/song.avi", c.type);
  EXPECT_EQ(path, dir.path() + "/song_1." + SnapshotExtension(c.type));
  QString reason;
  ASSERT_TRUE(WriteSnapshot(frame, c.type, path, &reason)) << reason.toStdString();

  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray(c.qtFormat));
  const QImage read = reader.read();
  ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(read.size(), QSize(37, 21));
  EXPECT_LE(WorstChannelError(read, frame), c.worstError);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray b = file.readAll();
  switch (c.type) {
    case TSnapshotType::stBMP:
      // After the 14-byte file header, the info header puts the two-byte bit count at offset 28
      // and the four-byte compression field at 30, where 0 means none.
      EXPECT_EQ(Le(b, 28, 2), 24u) << "bits per pixel";
      EXPECT_EQ(Le(b, 30, 4), 0u) << "uncompressed";
      break;
    case TSnapshotType::stPNG:
      // Bytes 24 and 25 are the IHDR chunk's bit depth and colour type. They follow the 8-byte
      // signature, the chunk's length and type (8 bytes), and 8 bytes of width and height.
      EXPECT_EQ(static_cast<uint8_t>(b[24]), 8) << "bit depth";
      EXPECT_EQ(static_cast<uint8_t>(b[25]), 2) << "colour type RGB";
      break;
    case TSnapshotType::stJPG: {
      int quant = -1;
      const auto markers = JpegMarkers(b, quant);
      // 0xC0 is the baseline start of frame and 0xC2 the progressive one. The walk ends at the
      // start of scan, so only header segments are searched.
      EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC0), markers.end()) << "baseline frame";
      EXPECT_EQ(std::find(markers.begin(), markers.end(), 0xC2), markers.end()) << "not progressive";
      EXPECT_EQ(quant, 3) << "quality 90 scales the first luminance step 16 to 3";
      break;
    }
    case TSnapshotType::stGIF: {
      int err = 0;
      // giflib exposes the image count and the colour map, which the checks below need.
      GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &err);
      ASSERT_NE(gif, nullptr);
      ASSERT_EQ(DGifSlurp(gif), GIF_OK);
      EXPECT_EQ(gif->ImageCount, 1);
      // The palette may be global or local to the single image. Either way it must hold at most
      // 256 entries, so the gradient's colours must have been reduced.
      const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : gif->SavedImages[0].ImageDesc.ColorMap;
      ASSERT_NE(map, nullptr);
      EXPECT_LE(map->ColorCount, 256);
      DGifCloseFile(gif, &err);
      break;
    }
  }
}

// The last argument names each instantiation after its type's extension, for example
// Types/SnapshotWriter.WritesAFileOfItsTypeThatReadsBack/bmp.
INSTANTIATE_TEST_SUITE_P(Types, SnapshotWriter,
                         ::testing::Values(TypeCase{TSnapshotType::stBMP, "bmp", 0},
                                           TypeCase{TSnapshotType::stJPG, "jpeg", 40},
                                           TypeCase{TSnapshotType::stGIF, "gif", 40},
                                           TypeCase{TSnapshotType::stPNG, "png", 0}),
                         [](const auto& info) { return SnapshotExtension(info.param.type).toStdString(); });

TEST(SnapshotFileName, TakesTheFirstFreeNumberFillingGaps) {
  QTemporaryDir dir;
  // Empty files suffice because only their names matter, and each temporary QFile closes at the
  // end of the statement. song_2.png is of another type, so it neither fills the BMP gap nor takes
  // the PNG number 1.
  for (const char* name : {"song_1.bmp", "song_3.bmp", "song_2.png"}) QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
  const QString second = SnapshotFileName(dir.path(), "/music/song.avi", TSnapshotType::stBMP);
  EXPECT_EQ(second, dir.filePath("song_2.bmp"));
  QString reason;
  ASSERT_TRUE(WriteSnapshot(Gradient(), TSnapshotType::stBMP, second, &reason));
  // Once _2 exists, _1 to _3 are taken and the next BMP is _4. Numbers are counted per extension,
  // so the PNG is still _1.
  EXPECT_EQ(SnapshotFileName(dir.path(), "/music/song.avi", TSnapshotType::stBMP), dir.filePath("song_4.bmp"));
  EXPECT_EQ(SnapshotFileName(dir.path(), "/music/song.avi", TSnapshotType::stPNG), dir.filePath("song_1.png"));
}

struct NameCase {
  const char* folder;
  const char* previewed;
  TSnapshotType type;
  const char* expected;
};

class SnapshotNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SnapshotNames, BaseIsTheFileNameWithoutFolderAndLastExtension) {
  const NameCase c = GetParam();
  EXPECT_EQ(SnapshotFileName(c.folder, c.previewed, c.type), QString::fromUtf8(c.expected));
}

// The base drops the folder and only the last extension: my.clip.mp4 keeps my.clip, and the dot in
// the folder v.d is not an extension. A leading-dot name such as .hidden stays whole, a trailing
// slash on the folder is not doubled, and non-ASCII names pass through as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotNames,
    ::testing::Values(NameCase{"/nowhere/shots", "/v/my.clip.mp4", TSnapshotType::stPNG, "/nowhere/shots/my.clip_1.png"},
                      NameCase{"/nowhere/shots/", "/v.d/noext", TSnapshotType::stJPG, "/nowhere/shots/noext_1.jpg"},
                      NameCase{"/nowhere/快照", "/v/.hidden", TSnapshotType::stGIF, "/nowhere/快照/.hidden_1.gif"},
                      NameCase{"/nowhere", "/v/歌曲.wmv", TSnapshotType::stBMP, "/nowhere/歌曲_1.bmp"}));

struct RefusedCase {
  const char* name;
  const char* reason;
};

class SnapshotRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SnapshotRefused, GivesTheSystemsReasonAndLeavesNoFile) {
  const RefusedCase c = GetParam();
  QTemporaryDir dir;
  {
    // The block closes both files before the write. "file" is a plain file, so a path beneath it
    // fails as not a directory, and taken_1.bmp holds known bytes so that its survival can be
    // checked.
    QFile existing(dir.filePath("taken_1.bmp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    QFile notAFolder(dir.filePath("file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  }
  const QString path = dir.filePath(c.name);
  QString reason;
  EXPECT_FALSE(WriteSnapshot(Gradient(), TSnapshotType::stBMP, path, &reason));
  EXPECT_EQ(reason, QString::fromUtf8(c.reason));
  QFile kept(dir.filePath("taken_1.bmp"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("mine")) << "an existing file is never replaced";
  // Only the two files made above remain, so a refused write leaves no partial snapshot behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

// The expected reasons are the system's own error texts. Each instantiation is named after the
// first four characters of its path: miss, file and take.
INSTANTIATE_TEST_SUITE_P(Paths, SnapshotRefused,
                         ::testing::Values(RefusedCase{"missing/shot_1.bmp", "No such file or directory"},
                                           RefusedCase{"file/shot_1.bmp", "Not a directory"},
                                           RefusedCase{"taken_1.bmp", "File exists"}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

TEST(SnapshotWriter, AnEmptyPictureWritesNothing) {
  QTemporaryDir dir;
  QString reason;
  // A default TVideoFrame has no pixels, so the writer must fail, give a reason and create no
  // file.
  EXPECT_FALSE(WriteSnapshot(TVideoFrame{}, TSnapshotType::stPNG, dir.filePath("x_1.png"), &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("x_1.png")));
}
