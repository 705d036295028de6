#include "queue/format_profile.h"

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "queue/output_name.h"

namespace queue {

int LoadFormatProfile(catalogue::WorkingFields& w, int category, int format,
                      const std::string& outputFolder, bool overwrite) {
  w.Reset();
  const int group = catalogue::GroupOfCategory(category);
  const catalogue::Profile* p =
      catalogue::FindFormat(group, format) ? catalogue::ProfileFor(catalogue::FormatCode(group, format))
                                           : nullptr;
  if (!p) return -1;
  w.LoadProfile(*p);
  const std::string proposed = JoinPath(
      outputFolder, ReplaceExtension(FileNamePart(w.Video_AddFileName), std::string(p->outputExt)));
  w.Video_OutPutFileName = ResolveOutputFileName(proposed, outputFolder, overwrite);
  return catalogue::TrantNumber(group, format);
}

void WriteProfileColumns(Queue& q, int row, const catalogue::WorkingFields& w) {
  q.SetCell(row, colVideoCodec, w.Video_VideoCodec);
  q.SetCell(row, colAudioCodec, w.Video_AudioCodec);
  q.SetCell(row, colAudioChannels, w.Video_AudioChannels);
  q.SetCell(row, colVideoTag, w.Video_VideoTag);
  q.SetCell(row, colFileExt, w.Video_FileExt);
  q.SetCell(row, colFrameSize, w.Video_FrameSize);
  q.SetCell(row, colVideoBitrate, std::to_string(w.Video_VideoBitrate));
  q.SetCell(row, colFrameRate, w.Video_FrameRate);
  q.SetCell(row, colAudioBitrate, std::to_string(w.Video_AudioBitrate));
  q.SetCell(row, colSampleRate, w.Video_AudioSampleRate);
  q.SetCell(row, colAspect, w.Video_FrameAspectRatio);
  q.SetCell(row, colNoVideo, w.Video_DisableVideo ? "True" : "False");
  q.SetCell(row, colTargetType, w.Video_TargetType);
  q.SetCell(row, colNormType, w.Video_NormType);
}

}  // namespace queue
