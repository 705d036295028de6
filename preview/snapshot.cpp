/*
 * Turns the ini settings into a snapshot on disk. It resolves the folder and picture type, tells
 * showType the type, then picks a free numbered name and hands the frame to the writer. Folder and
 * write failures come back as text in SnapshotResult, each prefixed by the folder or the path it
 * concerns.
 */
#include "preview/snapshot.h"

#include "preview/snapshot_writer.h"

namespace preview {
namespace {

// Maps the settings enum onto the writer's. A value outside the four cases falls back to BMP.
TSnapshotType WriterType(settings::PictureType type) {
  switch (type) {
    case settings::PictureType::BMP: return TSnapshotType::stBMP;
    case settings::PictureType::JPG: return TSnapshotType::stJPG;
    case settings::PictureType::GIF: return TSnapshotType::stGIF;
    case settings::PictureType::PNG: return TSnapshotType::stPNG;
  }
  return TSnapshotType::stBMP;
}

}  // namespace

SnapshotResult TakeSnapshot(settings::IniFile& ini, const std::string& defaultFolder,
                            const TVideoFrame& frame, const std::string& previewedFile,
                            const std::function<void(settings::PictureType)>& showType) {
  // Both are resolved before the picture check, so showType hears the type in force even when
  // there is no frame.
  const settings::SnapshotFolder folder = settings::ResolveSnapshotFolder(ini, defaultFolder);
  const settings::PictureType type = settings::ResolvePictureType(ini);
  if (showType) showType(type);
  // Without a picture nothing is saved and nothing is said, whatever became
  // of the folder.
  if (frame.Width == 0) return {};
  if (!folder.error.empty())
    return {{}, QString::fromStdString(folder.folder + ": " + folder.error)};
  const TSnapshotType writerType = WriterType(type);
  const QString path = SnapshotFileName(QString::fromStdString(folder.folder),
                                        QString::fromStdString(previewedFile), writerType);
  QString reason;
  // Unlike a folder failure, a write failure names the file path that was tried.
  if (!WriteSnapshot(frame, writerType, path, &reason)) return {{}, path + ": " + reason};
  return {path, {}};
}

}  // namespace preview
