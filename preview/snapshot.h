// Taking a snapshot of the picture on show: resolve the snapshot folder and
// type from option.ini (afresh each time), find the first free name, write.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "engine/video_frame.h"
#include "settings/ini_file.h"
#include "settings/snapshot_setting.h"

namespace preview {

struct SnapshotResult {
  QString path;   // the file written; empty when nothing was written
  QString error;  // the system's reason when the folder or the file failed
};

// frame is a copy taken before anything else; the folder and type are
// resolved (with their writes) also when there is no picture (Width 0), which
// then ends with neither a file nor an error, even when the folder failed. showType is
// told the type in force, for the menu's check marks. Throws IniWriteError.
SnapshotResult TakeSnapshot(settings::IniFile& ini, const std::string& defaultFolder,
                            const TVideoFrame& frame, const std::string& previewedFile,
                            const std::function<void(settings::PictureType)>& showType);

}  // namespace preview
