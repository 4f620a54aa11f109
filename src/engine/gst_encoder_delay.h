#pragma once

#include <gst/gst.h>

namespace corvan {

// Called for every element playbin makes: MP3 parsers and MP4 demuxers
// get the header mends of encoder_delay.h on what they read, so that files
// whose encoder delay GStreamer does not read also join without a gap.
void MendEncoderDelay(GstElement* element);

}  // namespace corvan
