/*
 * Adds pad probes to the MP3 parsers and MP4 demuxers that playbin makes, so the header mends of
 * encoder_delay.h are applied to the bytes before those elements parse them. For MP4, the probe on
 * the demuxer's input also leaves the iTunes gapless counts and the track's rate on the demuxer as
 * object data. A probe on each source pad the demuxer adds later reads that data back and narrows
 * every time segment to the real samples. This only works when the movie header passes the sink
 * probe before the segment leaves a source pad; otherwise the segment goes on as it was.
 */
#include "engine/gst_encoder_delay.h"

#include "engine/encoder_delay.h"
#include "engine/engine_log.h"

#include <cstring>

namespace corvan {

namespace {

// Set on a pad once the first buffer went through it.
constexpr const char* kSeenKey = "corvan-first-buffer-seen";
// Set on an MP4 demuxer whose sound track is trimmed by an iTunes tag.
constexpr const char* kItunesKey = "corvan-itunes-gapless";

// The gapless counts with the rate that turns them into time, kept on the demuxer; GLib deletes it
// when it is replaced or the demuxer is freed.
struct ItunesTrim {
    ItunesGapless gapless;
    std::uint32_t rate;
};

// The buffer of a push or a pull, made writable and mapped; false when it
// holds nothing to mend.
template <typename Mend>
bool MendBuffer(GstPadProbeInfo* info, Mend mend)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return false;
    // This may hand back a copy, so the info is pointed at it; otherwise the mended bytes would
    // not be what goes downstream.
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE))
        return false;
    const bool mended = mend(std::span<std::uint8_t>(map.data, map.size));
    gst_buffer_unmap(buffer, &map);
    return mended;
}

// Compares up to eight bytes at `at` without mapping the buffer; false for longer text or a buffer
// too short to hold it.
bool Peek(GstPadProbeInfo* info, const char* text, std::size_t at)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const std::size_t size = std::strlen(text);
    char bytes[8] = {};
    return buffer && size <= sizeof bytes && gst_buffer_extract(buffer, at, bytes, size) == size
           && std::memcmp(bytes, text, size) == 0;
}

// What the MP3 parser reads first: its first frame.
GstPadProbeReturn OnMp3Bytes(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    const guint64 offset = GST_BUFFER_OFFSET(buffer);
    const bool first = !g_object_get_data(G_OBJECT(pad), kSeenKey);
    g_object_set_data(G_OBJECT(pad), kSeenKey, GINT_TO_POINTER(1));
    // Only the buffer at offset 0 is mended, or the first buffer through the pad when the source
    // gives no offsets; for example, a buffer at offset 4096 passes untouched, and so does a
    // second buffer without an offset.
    if (offset != 0 && !(offset == GST_BUFFER_OFFSET_NONE && first))
        return GST_PAD_PROBE_OK;
    std::uint8_t head[2] = {};
    // An MPEG audio frame starts with a sync byte of all ones.
    if (gst_buffer_extract(buffer, 0, head, 2) != 2 || head[0] != 0xFF)
        return GST_PAD_PROBE_OK;  // no frame at the start: nothing to read there
    if (MendBuffer(info, [](std::span<std::uint8_t> d) { return SignEncoderTagAsLame(d); }))
        qCDebug(lcEngine) << "MP3 encoder delay and padding read from a libavcodec tag";
    return GST_PAD_PROBE_OK;
}

// What the MP4 demuxer reads: its movie header comes whole.
GstPadProbeReturn OnMp4Bytes(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    // A box's type follows its 32-bit size, so only a buffer that starts with a 'moov' box is
    // touched.
    if (!Peek(info, "moov", 4))
        return GST_PAD_PROBE_OK;
    MovieMend mend;
    // The result is kept even when nothing was lengthened, because the iTunes tag is reported
    // either way.
    MendBuffer(info, [&mend](std::span<std::uint8_t> d) {
        mend = MendMovieHeader(d);
        return mend.lengthened;
    });
    if (mend.lengthened)
        qCDebug(lcEngine) << "MP4 sound track with priming: its last packet let through";
    // The parent comes with a reference, which is dropped below.
    GstElement* demuxer = gst_pad_get_parent_element(pad);
    if (!demuxer)
        return GST_PAD_PROBE_OK;
    // Both the tag and a nonzero rate are needed: the segment probe divides by the rate.
    if (mend.itunes && mend.rate)
        g_object_set_data_full(G_OBJECT(demuxer), kItunesKey, new ItunesTrim{*mend.itunes, mend.rate},
                               [](gpointer p) { delete static_cast<ItunesTrim*>(p); });
    gst_object_unref(demuxer);
    return GST_PAD_PROBE_OK;
}

// The demuxer's segment, narrowed to the samples an iTunes tag says are real.
GstPadProbeReturn OnMp4Segment(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
        return GST_PAD_PROBE_OK;
    GstElement* demuxer = gst_pad_get_parent_element(pad);
    if (!demuxer)
        return GST_PAD_PROBE_OK;
    const auto* trim = static_cast<const ItunesTrim*>(g_object_get_data(G_OBJECT(demuxer), kItunesKey));
    gst_object_unref(demuxer);
    const GstSegment* given = nullptr;
    gst_event_parse_segment(event, &given);
    if (!trim || given->format != GST_FORMAT_TIME)
        return GST_PAD_PROBE_OK;
    GstSegment segment;
    gst_segment_copy_into(given, &segment);
    // With 2112 samples of priming, 441000 real samples and a rate of 44100, the real sound runs
    // from about 47.9 ms to about 10.048 s.
    const guint64 first = gst_util_uint64_scale_int(trim->gapless.priming, GST_SECOND, static_cast<gint>(trim->rate));
    const guint64 end = gst_util_uint64_scale(trim->gapless.priming + trim->gapless.length, GST_SECOND, trim->rate);
    // A missing stop, or one past the real samples, becomes their end.
    if (segment.start < first)
        segment.start = first;
    if (!GST_CLOCK_TIME_IS_VALID(segment.stop) || segment.stop > end)
        segment.stop = end;
    // A segment that would come out inverted is left as the demuxer gave it.
    if (segment.start > segment.stop)
        return GST_PAD_PROBE_OK;
    GstEvent* narrowed = gst_event_new_segment(&segment);
    // The replacement keeps the seqnum so it still counts as the same segment further down; the
    // original's reference is given up because the probe now carries the new event.
    gst_event_set_seqnum(narrowed, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = narrowed;
    return GST_PAD_PROBE_OK;
}

void OnMp4PadAdded(GstElement*, GstPad* pad, gpointer)
{
    // Each source pad gets its own event probe as it appears.
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnMp4Segment, nullptr, nullptr);
}

void ProbeSinkPad(GstElement* element, GstPadProbeCallback callback)
{
    GstPad* sink = gst_element_get_static_pad(element, "sink");
    if (!sink)
        return;
    gst_pad_add_probe(
        sink,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_PUSH | GST_PAD_PROBE_TYPE_PULL),
        callback, nullptr, nullptr);
    gst_object_unref(sink);
}

}  // namespace

// Elements are matched by factory name; every other element is left alone.
void MendEncoderDelay(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const std::string_view name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    if (name == "mpegaudioparse") {
        ProbeSinkPad(element, &OnMp3Bytes);
    } else if (name == "qtdemux") {
        ProbeSinkPad(element, &OnMp4Bytes);
        g_signal_connect(element, "pad-added", G_CALLBACK(&OnMp4PadAdded), nullptr);
    }
}

}  // namespace corvan
