/*
 * Measures a file's loudness by decoding it in a pipeline of its own (uridecodebin to audioconvert
 * to fakesink) and feeding the decoded float samples to libebur128 from a probe on the sink's pad.
 * The same probe gathers loudness tags; once the tags give a track gain, the probe stops measuring
 * and the tags become the result. The calling loop polls the bus for the end or an error, follows
 * progress through the frame counter, and gives up on stop or a stall. The measure is read only
 * after the pipeline is set to null. A bus sync handler drops the decoding threads to idle
 * scheduling while they work for it.
 */
#include "engine/gst_loudness.h"

#include "engine/file_path.h"
#include "engine/gst_handles.h"

#include <ebur128.h>
#include <gst/audio/audio.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace corvan {

namespace {

struct StateFree {
    // ebur128_destroy takes the pointer's address and clears it, so it gets a local copy.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// What the decoding thread learns, read by the caller once the pipeline is
// down. `frames` is also read while it runs, to tell progress.
struct Measure {
    // Built from the first usable caps only; channels and rate stay fixed after that.
    std::unique_ptr<ebur128_state, StateFree> state;
    int rate = 0;
    FileLoudness tags;
    bool tagged = false;
    std::atomic<bool> decided{false};  // the tags were enough
    // Atomic because the calling loop reads it while the streaming thread adds to it.
    std::atomic<std::uint64_t> frames{0};
};

GstPadProbeReturn OnDecoded(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* m = static_cast<Measure*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
            GstTagList* tags = nullptr;
            gst_event_parse_tag(event, &tags);
            // Or-ed so that a later tag event carrying nothing does not undo an earlier find.
            m->tagged = ReadLoudnessTags(tags, &m->tags) || m->tagged;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            GstAudioInfo audio;
            if (gst_audio_info_from_caps(&audio, caps) && !m->state && audio.channels > 0 && audio.rate > 0) {
                m->rate = audio.rate;
                m->state.reset(ebur128_init(static_cast<unsigned>(audio.channels),
                                            static_cast<unsigned long>(audio.rate),
                                            EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
            }
        }
        return GST_PAD_PROBE_OK;
    }
    // Sound: a file whose tags give its gain needs no measuring.
    if (m->tagged && m->tags.trackGain) {
        m->decided = true;
        // Buffers are always dropped here: fakesink never receives them.
        return GST_PAD_PROBE_DROP;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!m->state || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_DROP;
    // The caps filter forces interleaved F32LE, so a frame is one float per channel; for example,
    // a stereo buffer of 4096 bytes holds 512 frames.
    const std::size_t frames = map.size / (sizeof(float) * m->state->channels);
    ebur128_add_frames_float(m->state.get(), reinterpret_cast<const float*>(map.data), frames);
    gst_buffer_unmap(buffer, &map);
    m->frames += frames;
    return GST_PAD_PROBE_DROP;
}

// The decoding threads run at the idle priority while they work for the
// measure, and at the normal one again when GStreamer takes them back for
// other pipelines (an unprivileged thread may go back from idle, never up
// from a lowered nice value).
GstBusSyncReply OnThread(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STREAM_STATUS) {
        GstStreamStatusType type;
        GstElement* owner = nullptr;
        gst_message_parse_stream_status(message, &type, &owner);
        sched_param none{};
        // The message is handled on the thread that posts it, the one entering or leaving, and
        // policy 0 applies to the calling thread.
        if (type == GST_STREAM_STATUS_TYPE_ENTER)
            sched_setscheduler(0, SCHED_IDLE, &none);
        else if (type == GST_STREAM_STATUS_TYPE_LEAVE)
            sched_setscheduler(0, SCHED_OTHER, &none);
    }
    return GST_BUS_PASS;
}

void OnPadAdded(GstElement*, GstPad* pad, gpointer convert)
{
    // Only the first decoded pad is linked; any later pad finds the sink taken.
    const gst::ObjectPtr<GstPad> sink(gst_element_get_static_pad(GST_ELEMENT(convert), "sink"));
    if (!gst_pad_is_linked(sink.get()))
        gst_pad_link(pad, sink.get());
}

// Nothing new decoded for this long: the file is given up.
constexpr auto kStalled = std::chrono::seconds(10);

}  // namespace

// True when any gain or peak was found; the album name alone does not count.
bool ReadLoudnessTags(const GstTagList* tags, FileLoudness* into)
{
    bool any = false;
    // Opus R128 gains, and whatever GStreamer left unread, come as comments;
    // the ReplayGain values GStreamer read come after, and win.
    for (guint i = 0; i < gst_tag_list_get_tag_size(tags, GST_TAG_EXTENDED_COMMENT); ++i) {
        const gchar* comment = nullptr;
        if (gst_tag_list_peek_string_index(tags, GST_TAG_EXTENDED_COMMENT, i, &comment) && comment)
            any = ReadLoudnessComment(comment, into) || any;
    }
    gchar* album = nullptr;
    if (gst_tag_list_get_string(tags, GST_TAG_ALBUM, &album)) {
        into->album = AlbumId(album);
        g_free(album);
    }
    const struct {
        const gchar* tag;
        std::optional<double> FileLoudness::*field;
    } kDoubles[] = {{GST_TAG_TRACK_GAIN, &FileLoudness::trackGain},
                    {GST_TAG_TRACK_PEAK, &FileLoudness::trackPeak},
                    {GST_TAG_ALBUM_GAIN, &FileLoudness::albumGain},
                    {GST_TAG_ALBUM_PEAK, &FileLoudness::albumPeak}};
    for (const auto& d : kDoubles) {
        gdouble value = 0;
        // Infinite and NaN values are skipped, leaving the field as it was.
        if (gst_tag_list_get_double(tags, d.tag, &value) && std::isfinite(value)) {
            into->*d.field = value;
            any = true;
        }
    }
    return any;
}

std::optional<FileLoudness> MeasureFileLoudness(const QByteArray& path, const std::atomic<bool>& stop)
{
    const QByteArray uri = FilePath::FromBytes(path).Absolute().Uri();
    const gst::PipelinePtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("corvan-loudness"))));
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!decode || !convert || !sink)
        return std::nullopt;
    gst_bin_add_many(GST_BIN(pipeline.get()), decode, convert, sink, nullptr);
    // OnDecoded counts frames and reads samples on the strength of this format.
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved");
    const bool linked = gst_element_link_filtered(convert, sink, caps);
    gst_caps_unref(caps);
    if (!linked)
        return std::nullopt;
    GstCaps* sound = gst_caps_from_string("audio/x-raw");
    // Only raw audio is exposed, and only one such stream.
    g_object_set(decode, "uri", uri.constData(), "caps", sound, "expose-all-streams", FALSE, nullptr);
    gst_caps_unref(sound);
    // Decoding runs as fast as it can, not at playing speed.
    g_object_set(sink, "sync", FALSE, nullptr);
    g_signal_connect(decode, "pad-added", G_CALLBACK(&OnPadAdded), convert);

    Measure m;
    const gst::ObjectPtr<GstPad> measured(gst_element_get_static_pad(sink, "sink"));
    // `m` lives on this stack; the pipeline is set to null before `m` goes out of scope, so no
    // probe call outlives it.
    gst_pad_add_probe(measured.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &OnDecoded, &m, nullptr);
    const gst::ObjectPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    gst_bus_set_sync_handler(bus.get(), &OnThread, nullptr, nullptr);

    bool ended = false;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        std::uint64_t seen = 0;
        auto progress = std::chrono::steady_clock::now();
        // Each wait is 50 ms at most, so stop, decided and the stall are checked about twenty
        // times a second.
        while (!stop && !m.decided) {
            const gst::MessagePtr message(gst_bus_timed_pop_filtered(
                bus.get(), 50 * GST_MSECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
            if (message) {
                // An error also ends the loop, but leaves `ended` false.
                ended = GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (m.frames != seen) {
                seen = m.frames;
                progress = now;
            } else if (now - progress > kStalled) {
                break;
            }
        }
    }
    // A file whose tags were enough still weighs in its album by its length.
    gint64 length = 0;
    // The duration has to be asked for before the pipeline is set to null.
    if (m.decided && gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &length) && length > 0)
        m.tags.seconds = static_cast<double>(length) / GST_SECOND;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    // A stop wins even over a finished measure.
    if (stop)
        return std::nullopt;
    if (m.decided)
        return m.tags;
    // A measure counts only when the file was decoded to its end with some sound in it.
    if (!ended || !m.state || m.frames == 0)
        return std::nullopt;

    FileLoudness result;
    // For example, 1,323,000 frames at 44100 Hz make 30 seconds.
    result.seconds = static_cast<double>(m.frames) / m.rate;
    double lufs = 0;
    double peak = 0;
    // The track's peak is the highest sample peak over all its channels.
    for (unsigned ch = 0; ch < m.state->channels; ++ch) {
        double p = 0;
        if (ebur128_sample_peak(m.state.get(), ch, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    result.trackPeak = peak;
    // Silence (all of it under the gate) plays as it is.
    if (ebur128_loudness_global(m.state.get(), &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        result.trackGain = GainForLoudness(lufs);
    else
        result.trackGain = 0.0;
    // Album gains of the tags stay, though a track gain was missing.
    result.albumGain = m.tags.albumGain;
    // The album peak and the album name also come from the tags.
    result.albumPeak = m.tags.albumPeak;
    result.album = m.tags.album;
    return result;
}

}  // namespace corvan
