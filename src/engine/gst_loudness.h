#pragma once

#include "loudness/loudness.h"

#include <gst/gst.h>

#include <QByteArray>

#include <atomic>
#include <optional>

namespace corvan {

// Reads a file's loudness: the gains of its tags (ReplayGain, Opus R128)
// when it has them, which takes a few milliseconds; else its EBU R128
// integrated loudness and sample peak, decoding it whole as fast as it
// goes. Blocks the calling thread (a worker's); GStreamer's threads that
// decode for it run at the idle priority. Nothing when the file does not
// decode to sound, or once `stop` is set.
std::optional<FileLoudness> MeasureFileLoudness(const QByteArray& path, const std::atomic<bool>& stop);

// The loudness values a tag list holds (a file's own, read while it plays);
// true when it held any.
bool ReadLoudnessTags(const GstTagList* tags, FileLoudness* into);

}  // namespace corvan
