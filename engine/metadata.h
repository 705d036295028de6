// What an output keeps of its input beyond the pictures and the sound: the
// global tags, each converted stream's language and title, the cover
// pictures and the chapters. The caller's Info record (the plan's metadata)
// wins over the input's tags of the same meaning.
//
// Plain functions over an opened input and an output being set up, called
// on the conversion's worker thread. Nothing here fails a conversion: what a
// container cannot hold is left out, and the caller logs the reason.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/av_helpers.h"
#include "engine/output_plan.h"

class TDemuxer;
class TMuxer;

namespace keep {

// The output's global tags: the input's own, without those the writing end
// makes anew (encoder, brands, gapless data of the old encoding), then the
// record's values, each replacing every input tag of the same meaning
// ("artist" and "author", "date" and "year", ...).
void GlobalTags(AVDictionary** out, const AVDictionary* input, const av::OptionList& record);

// The language and the title of an input stream, for the output stream made
// from it (a language the record sets is applied afterwards and wins).
void StreamTags(AVDictionary** out, const AVDictionary* input);

// How a container keeps a cover picture: as a picture stream of its own (ID3
// in MP3, "covr" in MP4 and M4A, the FLAC picture block) or as a picture
// comment of the sound stream (Ogg's METADATA_BLOCK_PICTURE), or not at all.
enum class CoverWay { None, PictureStream, PictureComment };
CoverWay CoverWayOf(const AVOutputFormat* format);

struct Covers {
  std::vector<const AVStream*> kept;  // in stream order
  std::vector<std::string> leftOut;   // a reason per picture left out
};
// The input's cover pictures (attached pictures with their data) that the
// output format can hold.
Covers CoversFor(const AVFormatContext* input, const AVOutputFormat* format);

// A cover as the value of a METADATA_BLOCK_PICTURE comment: the FLAC picture
// block in base64. Empty when the picture's type has no MIME name.
std::string PictureComment(const AVStream* cover);

// Copies the input's chapters that overlap the converted part into the
// output, in output time (input time minus zeroUs), clipped to the part
// [startUs, startUs + lengthUs] of output time (lengthUs <= 0: to the end).
// Returns how many were copied.
int CopyChapters(const AVFormatContext* input, AVFormatContext* output, int64_t zeroUs, int64_t startUs,
                 int64_t lengthUs);

// All of the above for one conversion, once its streams are declared on
// the muxer: the global tags (for an Ogg input, where a file's tags are
// comments of its streams, those of the sound too), the chapters, the
// covers (as picture streams,
// or as comments of the sound stream in audioSlot, -1 = none). note gets a
// line for each cover left out.
void KeepFromInput(const TDemuxer& in, TMuxer& out, const TOutputPlan& plan, int audioSlot,
                   const std::function<void(const std::string&)>& note);

}  // namespace keep
