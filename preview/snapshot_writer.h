// Snapshot images of the preview: the file name of the next snapshot and the
// four image writers (BMP, JPG, GIF, PNG) for a picture of the player.
#pragma once

#include <QString>

#include "engine/video_frame.h"

enum class TSnapshotType { stBMP, stJPG, stGIF, stPNG };

// "bmp", "jpg", "gif" or "png".
QString SnapshotExtension(TSnapshotType type);

// folder + "/" + base + "_" + n + "." + extension, where base is the name of
// previewedFile without its folder and its last extension ("my.clip.mp4"
// gives "my.clip") and n the first number from 1 under which no file exists.
QString SnapshotFileName(const QString& folder, const QString& previewedFile, TSnapshotType type);

// Writes frame (24-bit RGB) as a new file at path: BMP 24-bit uncompressed,
// JPG baseline at quality 90, GIF one image with a palette of at most 256
// colours, PNG 8-bit RGB without alpha. Never replaces an existing file and
// leaves no partial file behind. False with the system's reason (e.g. "No
// such file or directory") in *reason.
bool WriteSnapshot(const TVideoFrame& frame, TSnapshotType type, const QString& path, QString* reason);
