#include "queue/format_profile.h"

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "queue/output_name.h"
#include "queue/texts.h"

namespace queue {

int LoadFormatProfile(catalogue::WorkingFields& w, int category, int format,
                      const std::string& outputFolder, bool overwrite,
                      const std::function<bool()>& interrupted, std::string* nameError) {
  w.Reset();
  const int group = catalogue::GroupOfCategory(category);
  const catalogue::Profile* p =
      catalogue::FindFormat(group, format) ? catalogue::ProfileFor(catalogue::FormatCode(group, format))
                                           : nullptr;
  if (!p) return -1;
  w.LoadProfile(*p);
  const std::string proposed = JoinPath(
      outputFolder, ReplaceExtension(FileNamePart(w.Video_AddFileName), std::string(p->outputExt)));
  w.Video_OutPutFileName = ResolveOutputFileName(proposed, outputFolder, overwrite, interrupted, nameError);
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

Column ChoiceColumn(catalogue::ChoiceKind kind) {
  switch (kind) {
    case catalogue::ChoiceKind::Resolution: return colFrameSize;
    case catalogue::ChoiceKind::VideoBitrate: return colVideoBitrate;
    case catalogue::ChoiceKind::FrameRate: return colFrameRate;
    case catalogue::ChoiceKind::AudioBitrate: return colAudioBitrate;
    case catalogue::ChoiceKind::SampleRate: return colSampleRate;
    case catalogue::ChoiceKind::Scaling: return colAspect;
  }
  return colFrameSize;
}

int ChoiceStringField(catalogue::ChoiceKind kind) {
  for (int i = 0; i < 6; ++i)
    if (catalogue::kChoiceStringOrder[i] == kind) return i;
  return 0;
}

void WriteChoice(Queue& q, int row, catalogue::ChoiceKind kind, int position,
                 const std::string& shownText) {
  std::string choices = q.Cell(row, colChoices);
  if (choices.size() < 12) choices.resize(12, '0');
  choices.replace(2 * ChoiceStringField(kind), 2, PositionText(position));
  q.SetCell(row, colChoices, choices);
  q.SetCell(row, ChoiceColumn(kind), catalogue::ChoiceValue(kind, shownText));
}

void WriteChoiceColumns(Queue& q, int row, const catalogue::ChoiceState& shown) {
  for (int k = 0; k < catalogue::kChoiceKinds; ++k)
    WriteChoice(q, row, catalogue::ChoiceKind(k), shown.position[k], shown.text[k]);
}

}  // namespace queue
