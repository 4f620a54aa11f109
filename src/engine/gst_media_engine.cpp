#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>

#include "engine/gst_media_engine.h"

#include "engine/engine_log.h"
#include "engine/gst_encoder_delay.h"
#include "engine/gst_loudness.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvan {
namespace {

// playbin's GstPlayFlags; the enum lives inside the plugin, not in a header.
constexpr guint kPlayFlagVideo = 1u << 0;
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagNativeVideo = 1u << 6;

bool GstreamerStarted()
{
    static const bool started = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        const gst::ErrorPtr owned(error);
        if (!ok)
            qCWarning(lcEngine).noquote() << "GStreamer did not start, nothing can play:"
                                          << QString::fromUtf8(error ? error->message : "no reason given");
        return ok;
    }();
    return started;
}

GQuark GenerationQuark()
{
    static const GQuark quark = g_quark_from_static_string("corvan-engine-generation");
    return quark;
}

// The file URI for a path, or nothing when the path cannot name a playable
// file (also a pipe or a device, whose reader would wait for ever). A URI
// pasted together breaks on "#", "?" and "%", and "file:" + "//music/a.mp3"
// names the host "music"; so the path is made absolute and clean first, and
// escaped from its bytes on disk.
std::optional<QByteArray> FileUri(const FilePath& path)
{
    if (!NamesPlayableFile(path))
        return std::nullopt;
    return path.Absolute().Uri();
}

// Speed with the pitch kept: playbin puts it between the decoder and its
// output queue, where a change of speed, made by a flushing seek, empties
// the queue anyway.
GstElement* MakeAudioFilter()
{
    return gst_element_factory_make("scaletempo", "corvan-speed");
}

// The output, with the balance and the volume in front of it. Playbin
// keeps about a second of decoded sound in the queue between its filter and
// its output: a balance set before that queue is heard a second late. After
// it, both are heard as soon as the output plays them. The volume is the
// engine's own element, never a desktop sound server's stream volume, which
// some servers tie to the whole device (playbin would take the output's
// volume if it were asked for one). The converters give the two elements a
// format they take and the output one it plays.
struct OutputStage {
    GstElement* bin;
    GstElement* balance = nullptr;
    GstElement* volume = nullptr;
};

OutputStage MakeOutputBin(GstElement* output)
{
    GstElement* in = gst_element_factory_make("audioconvert", nullptr);
    GstElement* pan = gst_element_factory_make("audiopanorama", "corvan-balance");
    GstElement* vol = gst_element_factory_make("volume", "corvan-volume");
    GstElement* out = gst_element_factory_make("audioconvert", nullptr);
    if (!in || !pan || !vol || !out) {
        for (GstElement* e : {in, pan, vol, out}) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        return {output};
    }
    gst_util_set_object_arg(G_OBJECT(pan), "method", "simple");
    GstElement* bin = gst_bin_new("corvan-output-bin");
    gst_bin_add_many(GST_BIN(bin), in, pan, vol, out, output, nullptr);
    gst_element_link_many(in, pan, vol, out, output, nullptr);
    const gst::ObjectPtr<GstPad> sink(gst_element_get_static_pad(in, "sink"));
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink.get()));
    return {bin, pan, vol};
}

// What an error or a warning on the bus says: its message for people and
// the element's own detail (where in GStreamer it arose).
struct BusReport {
    QString message;
    QString detail;
};

BusReport ReportOf(GstMessage* message, void (*parse)(GstMessage*, GError**, gchar**))
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    parse(message, &error, &debug);
    const gst::ErrorPtr ownedError(error);
    const gst::CharPtr ownedDebug(debug);
    return {QString::fromUtf8(error ? error->message : "no reason given"), QString::fromUtf8(debug ? debug : "")};
}

QString SourceName(GstMessage* message)
{
    return GST_MESSAGE_SRC(message) ? QString::fromUtf8(GST_MESSAGE_SRC_NAME(message)) : QString();
}

double Seconds(gint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / GST_SECOND;
}

// How long a sound output that went away is waited for before the file is
// given up as stopped.
constexpr std::chrono::milliseconds kOutputGrace{3000};
constexpr std::chrono::milliseconds kReopenEvery{250};

// The sound server takes a text property (the stream's name is the title)
// of 64 KiB at most and drops the connection over a longer one. Texts in
// the tags that reach the output are cut well below, at a character's
// boundary; the window still gets the whole tags from the bus.
constexpr gsize kOutputTagBytes = 1024;

QByteArray CutUtf8(const char* text, gsize bytes)
{
    const gchar* end = text + bytes;
    g_utf8_validate(text, static_cast<gssize>(bytes), &end);
    return QByteArray(text, static_cast<qsizetype>(end - text));
}

bool HasLongText(const GstTagList* tags, const gchar* tag)
{
    if (gst_tag_get_type(tag) != G_TYPE_STRING)
        return false;
    const gchar* text = nullptr;
    for (guint i = 0; i < gst_tag_list_get_tag_size(tags, tag); ++i) {
        if (gst_tag_list_peek_string_index(tags, tag, i, &text) && strlen(text) > kOutputTagBytes)
            return true;
    }
    return false;
}

void CutLongTags(GstPadProbeInfo* info)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    std::vector<const gchar*> longOnes;
    for (gint n = 0; n < gst_tag_list_n_tags(tags); ++n) {
        const gchar* tag = gst_tag_list_nth_tag_name(tags, static_cast<guint>(n));
        if (HasLongText(tags, tag))
            longOnes.push_back(tag);  // tag names are interned: they outlive the list
    }
    if (longOnes.empty())
        return;
    GstTagList* cut = gst_tag_list_copy(tags);
    for (const gchar* tag : longOnes) {
        const gchar* first = nullptr;
        gst_tag_list_peek_string_index(cut, tag, 0, &first);
        const QByteArray shorter = CutUtf8(first, std::min(strlen(first), kOutputTagBytes));
        gst_tag_list_add(cut, GST_TAG_MERGE_REPLACE, tag, shorter.constData(), nullptr);
    }
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_tag(cut);
}

// The desktop's sound server lists the stream as a music player's, with
// the program's name and icon; the song's title (from the tags the output
// receives, cut above) is the stream's name. The stream is left to follow
// the default device, or the one a person moves it to.
void IntroduceToSoundServer(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "pulsesink") != 0)
        return;
    GstStructure* props = gst_structure_new("props",                                                   //
                                            "application.name", G_TYPE_STRING, "Corvan Media Player",  //
                                            "application.id", G_TYPE_STRING, "corvan-player",          //
                                            "application.icon_name", G_TYPE_STRING, "corvan-player",   //
                                            "media.role", G_TYPE_STRING, "music", nullptr);
    g_object_set(element, "stream-properties", props, "client-name", "Corvan Media Player", nullptr);
    gst_structure_free(props);
}

// Posted when a segment reaches the output, on the streaming thread: a
// file's length can be asked from then on, also that of a file that
// followed without a gap.
constexpr const char* kSegmentReached = "corvan-segment-reached";

}  // namespace

void LoadGstreamer()
{
    if (!GstreamerStarted())
        return;
    // Making one of each loads its plugin; the engine's own are then quick.
    for (const char* factory :
         {"playbin", "autoaudiosink", "fakesink", "scaletempo", "audiopanorama", "audioconvert", "audioresample"}) {
        if (GstElement* element = gst_element_factory_make(factory, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    }
}

std::unique_ptr<MediaEngine> MakePlaybackEngine(AudioOutput output, QObject* parent, const QString& loudnessCache)
{
    return std::make_unique<GstMediaEngine>(output, parent, loudnessCache);
}

GstMediaEngine::GstMediaEngine(AudioOutput output, QObject* parent, QString loudnessCache)
    : MediaEngine(parent)
    , loudness_(std::make_unique<LoudnessKeeper>(
          [](const QByteArray& path, const std::atomic<bool>& stop) {
              return GstreamerStarted() ? MeasureFileLoudness(path, stop) : std::nullopt;
          },
          std::move(loudnessCache)))
{
    if (!GstreamerStarted())
        return;
    playbin_.reset(gst::SinkObject(gst_element_factory_make("playbin", "corvan-engine")).release());
    if (!playbin_) {
        qCWarning(lcEngine) << "GStreamer has no \"playbin\" (the base plugins are missing): nothing can play";
        return;
    }
    GstElement* const playbin = playbin_.get();

    // The picture of a video file is decoded into a sink that shows nothing:
    // with the video flag off instead, playbin stalls on ASF files whose
    // picture stream is left unlinked. Synchronised, so that decoding keeps
    // pace with the sound instead of racing through the file.
    g_object_set(playbin, "flags", kPlayFlagAudio | kPlayFlagVideo | kPlayFlagNativeVideo, nullptr);
    if (GstElement* picture = gst_element_factory_make("fakesink", "corvan-no-picture")) {
        g_object_set(picture, "sync", TRUE, "enable-last-sample", FALSE, nullptr);
        g_object_set(playbin, "video-sink", picture, nullptr);
    }

    GstElement* sound = output == AudioOutput::Desktop ? gst_element_factory_make("autoaudiosink", "corvan-output")
                                                       : gst_element_factory_make("fakeaudiosink", "corvan-output");
    if (!sound)
        qCWarning(lcEngine) << "GStreamer has no sound output element; playbin chooses one of its own";
    if (sound) {
        if (output == AudioOutput::Silent)
            g_object_set(sound, "sync", TRUE, nullptr);
        output_ = gst::RefObject(sound);
        const OutputStage stage = MakeOutputBin(sound);
        panorama_ = gst::RefObject(stage.balance);
        gain_ = gst::RefObject(stage.volume);
        outputStage_ = gst::RefObject(stage.bin);
        const gst::ObjectPtr<GstPad> input(gst_element_get_static_pad(stage.bin, "sink"));
        gst_pad_add_probe(input.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                          &GstMediaEngine::OnOutputEvent, this, nullptr);
        g_object_set(playbin, "audio-sink", stage.bin, nullptr);
    }
    if (GstElement* filter = MakeAudioFilter())
        g_object_set(playbin, "audio-filter", filter, nullptr);
    else
        qCWarning(lcEngine) << "GStreamer has no \"scaletempo\": a change of speed changes the pitch too";

    g_signal_connect(playbin, "about-to-finish", G_CALLBACK(&GstMediaEngine::OnAboutToFinish), this);
    // Every parser and demuxer of every file: encoder delays GStreamer
    // does not read are read for it, so such files join without a gap too.
    // The sound server's output, made when it is first needed, is told who
    // plays.
    g_signal_connect(playbin, "element-setup", G_CALLBACK(+[](GstElement*, GstElement* element, gpointer) {
                         MendEncoderDelay(element);
                         IntroduceToSoundServer(element);
                     }),
                     this);

    bus_ = gst::AdoptObject(gst_element_get_bus(playbin));
    gst_bus_set_sync_handler(bus_.get(), &GstMediaEngine::StampMessage, this, nullptr);
    GPollFD poll{};
    gst_bus_get_pollfd(bus_.get(), &poll);
    busNotifier_ = new QSocketNotifier(poll.fd, QSocketNotifier::Read, this);
    connect(busNotifier_, &QSocketNotifier::activated, this, &GstMediaEngine::DrainBus);
    endWatch_ = new QTimer(this);
    endWatch_->setSingleShot(true);
    connect(endWatch_, &QTimer::timeout, this, &GstMediaEngine::WatchForEnd);
    reopen_ = new QTimer(this);
    reopen_->setSingleShot(true);
    connect(reopen_, &QTimer::timeout, this, &GstMediaEngine::Reopen);

    ApplyVolume();
    SetBalance(balance_);
}

GstMediaEngine::~GstMediaEngine()
{
    delete busNotifier_;
    if (!playbin_)
        return;
    g_signal_handlers_disconnect_by_data(playbin_.get(), this);
    // Down to NULL while the stamping handler can still run, then detach it.
    gst_element_set_state(playbin_.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

GstBusSyncReply GstMediaEngine::StampMessage(GstBus*, GstMessage* message, gpointer self)
{
    const quint64 generation = static_cast<GstMediaEngine*>(self)->generation_.load();
    gst_mini_object_set_qdata(GST_MINI_OBJECT_CAST(message), GenerationQuark(),
                              reinterpret_cast<gpointer>(static_cast<quintptr>(generation)), nullptr);
    return GST_BUS_PASS;
}

GstPadProbeReturn GstMediaEngine::OnOutputEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* engine = static_cast<GstMediaEngine*>(self);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        engine->streamHeard_ = true;
        return GST_PAD_PROBE_OK;
    }
    switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
    case GST_EVENT_STREAM_START:
        engine->OnStreamStarts();
        break;
    case GST_EVENT_TAG: {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(GST_PAD_PROBE_INFO_EVENT(info), &tags);
        engine->OnStreamTags(tags);
        CutLongTags(info);
        break;
    }
    case GST_EVENT_SEGMENT:
        gst_element_post_message(GST_PAD_PARENT(pad),
                                 gst_message_new_application(GST_OBJECT_CAST(GST_PAD_PARENT(pad)),
                                                             gst_structure_new_empty(kSegmentReached)));
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

void GstMediaEngine::DrainBus()
{
    const QPointer<GstMediaEngine> alive(this);
    while (alive) {
        gst::MessagePtr message(gst_bus_pop(bus_.get()));
        if (!message)
            break;
        Dispatch(message.get());
    }
    if (alive)
        TellChanges();
}

void GstMediaEngine::Dispatch(GstMessage* message)
{
    const auto stamp = reinterpret_cast<quintptr>(
        gst_mini_object_get_qdata(GST_MINI_OBJECT_CAST(message), GenerationQuark()));
    if (stamp != generation_.load())
        return;

    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        qCDebug(lcEngine) << "end of stream";
        OnEndOfStream();
        break;
    case GST_MESSAGE_ERROR: {
        if (FromOutput(message)) {
            const BusReport report = ReportOf(message, &gst_message_parse_error);
            qCDebug(lcEngine).noquote() << "error from" << SourceName(message) << report.detail;
            LoseOutput(report.message);
            break;
        }
        std::optional<FilePath> joining;
        {
            const std::lock_guard lock(joinMutex_);
            joining = std::exchange(joining_, std::nullopt);
        }
        const BusReport report = ReportOf(message, &gst_message_parse_error);
        if (joining || endWatch_->isActive()) {
            // A file that was to follow without a gap and does not open.
            // playbin reads it while the open file still has a second or so
            // to play: that file is heard to its end, and then ends as it
            // would have, the window's end-of-track rules taking it from
            // there. The failing file's further errors change nothing.
            if (joining)
                qCWarning(lcEngine).noquote() << "cannot play" << joining->LogText() << "-" << report.message;
            qCDebug(lcEngine).noquote() << "error from" << SourceName(message) << report.detail;
            OnJoinFailed();
            break;
        }
        qCWarning(lcEngine).noquote() << "cannot play" << fileName_.LogText() << "-" << report.message;
        qCDebug(lcEngine).noquote() << "error from" << SourceName(message) << report.detail;
        Fail();
        Q_EMIT Failed(report.message);
        break;
    }
    case GST_MESSAGE_WARNING: {
        const BusReport report = ReportOf(message, &gst_message_parse_warning);
        qCWarning(lcEngine).noquote() << "while playing" << fileName_.LogText() << "-" << report.message;
        qCDebug(lcEngine).noquote() << "warning from" << SourceName(message) << report.detail;
        break;
    }
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message)) {
            const gst::CharPtr what(gst_missing_plugin_message_get_description(message));
            const gst::CharPtr installer(gst_missing_plugin_message_get_installer_detail(message));
            qCWarning(lcEngine).noquote() << fileName_.LogText() << "needs a GStreamer plugin that is not installed:"
                                          << QString::fromUtf8(what ? what.get() : "unknown");
            qCDebug(lcEngine).noquote() << "missing plugin" << QString::fromUtf8(installer ? installer.get() : "");
        }
        break;
    case GST_MESSAGE_TAG: {
        GstTagList* raw = nullptr;
        gst_message_parse_tag(message, &raw);
        const gst::TagListPtr tags(raw);
        bool joining = false;
        {
            const std::lock_guard lock(joinMutex_);
            joining = joining_.has_value();
        }
        // While a file joining is being read, its tags are its own, kept
        // until it is heard.
        QString& titleTo = joining ? joiningTitle_ : title_;
        QString& authorTo = joining ? joiningAuthor_ : author_;
        const QString title = titleTo;
        const QString author = authorTo;
        gchar* text = nullptr;
        if (gst_tag_list_get_string(tags.get(), GST_TAG_TITLE, &text))
            titleTo = QString::fromUtf8(gst::CharPtr(text).get());
        if (gst_tag_list_get_string(tags.get(), GST_TAG_ARTIST, &text))
            authorTo = QString::fromUtf8(gst::CharPtr(text).get());
        // One file can send the same tags several times: only a change is told.
        if (!joining && (title_ != title || author_ != author))
            Q_EMIT TagsChanged();
        break;
    }
    case GST_MESSAGE_STREAM_START:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(playbin_.get())) {
            qCDebug(lcEngine) << "stream start";
            OnStreamStart();
        }
        break;
    case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(playbin_.get())) {
            GstState from = GST_STATE_VOID_PENDING;
            const double at = countedSince_.isValid() && OutputClockBroken() ? Counted() : position_;
            gst_message_parse_state_changed(message, &from, &current_, nullptr);
            CountFrom(at);
            qCDebug(lcEngine) << "state" << gst_element_state_get_name(from) << "->"
                              << gst_element_state_get_name(current_);
            AllowJoins();
        }
        break;
    case GST_MESSAGE_ASYNC_DONE:
        qCDebug(lcEngine) << "async done";
        OnAsyncDone();
        break;
    case GST_MESSAGE_APPLICATION:
        if (gst_message_has_name(message, kSegmentReached))
            ReadDuration();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        durationKnown_ = false;
        ReadDuration();
        qCDebug(lcEngine) << "duration" << duration_ << "s";
        break;
    case GST_MESSAGE_CLOCK_LOST:
        // The output that gave the clock went away; a pause and a play
        // make the pipeline choose a new one.
        qCDebug(lcEngine) << "clock lost";
        if (requested_ == GST_STATE_PLAYING) {
            RequestState(GST_STATE_PAUSED);
            RequestState(GST_STATE_PLAYING);
        }
        break;
    default:
        break;
    }
}

void GstMediaEngine::SetNextFile(const std::optional<FilePath>& next)
{
    // The URI is made here, so that the streaming thread only copies it.
    std::optional<QByteArray> uri = next ? FileUri(*next) : std::nullopt;
    QByteArray key = next ? next->Absolute().Bytes() : QByteArray();
    const std::lock_guard lock(joinMutex_);
    if (next_ == next)
        return;
    next_ = next;
    nextUri_ = std::move(uri);
    nextKey_ = std::move(key);
}

// A streaming thread: a file's stream starts at the output, ahead of its
// first sample. Its gain is the one published for it. A file not known yet
// keeps the gain in force, that of the file before, or, when none was
// known, takes that of the nearest known file of the queue (0 dB without
// one), unless its own tags come before its first sample.
void GstMediaEngine::OnStreamStarts()
{
    QByteArray path;
    {
        const std::lock_guard lock(joinMutex_);
        path = streamFor_;
    }
    std::optional<double> gain = loudness_->GainFor(path);
    streamGainKnown_ = gain.has_value();
    streamHeard_ = false;
    if (!gain && !gainInForceKnown_)
        gain = loudness_->GainNear(path);
    if (gain) {
        gainInForceKnown_ = true;
        SetFileGain(*gain);
    }
}

void GstMediaEngine::OnStreamTags(const GstTagList* tags)
{
    if (streamGainKnown_ || streamHeard_)
        return;
    FileLoudness read;
    if (!ReadLoudnessTags(tags, &read))
        return;
    if (const std::optional<double> gain = loudness_->GainFromTags(read)) {
        streamGainKnown_ = true;
        gainInForceKnown_ = true;
        SetFileGain(*gain);
    }
}

void GstMediaEngine::SetFileGain(double db)
{
    {
        const std::lock_guard lock(volumeMutex_);
        fileGain_ = db;
    }
    ApplyVolume();
}

void GstMediaEngine::SetLoudnessOn(bool on)
{
    {
        const std::lock_guard lock(volumeMutex_);
        loudnessOn_ = on;
    }
    ApplyVolume();
}

void GstMediaEngine::SetPlayOrder(const PlayOrder& order)
{
    if (order == order_)
        return;
    // The paths as the streaming thread names the files: absolute. Made
    // again only for another list.
    if (order.files != order_.files || !orderKeys_) {
        auto made = std::make_shared<std::vector<QByteArray>>();
        if (order.files) {
            made->reserve(order.files->size());
            for (const FilePath& file : *order.files)
                made->push_back(file.Absolute().Bytes());
        }
        orderKeys_ = std::move(made);
    }
    order_ = order;
    loudness_->SetQueue(orderKeys_, order.current, order.inOrder);
}

// A streaming thread: the open file's last data is on its way. Whatever is
// set as playbin's "uri" before this returns follows without a gap.
void GstMediaEngine::OnAboutToFinish(GstElement* playbin, gpointer self)
{
    auto* engine = static_cast<GstMediaEngine*>(self);
    const std::lock_guard lock(engine->joinMutex_);
    if (!engine->joinsAllowed_.load() || !engine->next_)
        return;
    if (!engine->nextUri_) {
        qCDebug(lcEngine).noquote() << "next file cannot be opened:" << engine->next_->LogText();
        return;
    }
    g_object_set(playbin, "uri", engine->nextUri_->constData(), nullptr);
    engine->joining_ = engine->next_;
    engine->streamFor_ = engine->nextKey_;
    qCDebug(lcEngine).noquote() << "next file, to follow without a gap:" << engine->next_->LogText();
}

void GstMediaEngine::AllowJoins()
{
    joinsAllowed_.store(open_ && prerolled_ && current_ == GST_STATE_PLAYING);
}

// The file that followed without a gap reaches the output: from now on it
// is the open file.
void GstMediaEngine::OnStreamStart()
{
    std::optional<FilePath> joined;
    {
        const std::lock_guard lock(joinMutex_);
        joined = std::exchange(joining_, std::nullopt);
    }
    if (!joined)
        return;
    qCDebug(lcEngine).noquote() << "joined:" << joined->LogText();
    fileName_ = *joined;
    title_ = std::exchange(joiningTitle_, {});
    author_ = std::exchange(joiningAuthor_, {});
    duration_ = 0;
    durationKnown_ = false;
    ReadDuration();
    position_ = 0;
    CountFrom(0);
    atEnd_ = false;
    sinceJoin_.start();
    joinSettling_ = true;
    Q_EMIT FileJoined();
    if (!title_.isEmpty() || !author_.isEmpty())
        Q_EMIT TagsChanged();
}

void GstMediaEngine::OnAsyncDone()
{
    seekInFlight_.reset();
    CountFrom(position_);
    if (!prerolled_) {
        prerolled_ = true;
        // A file that decodes to something without sound (a lone picture
        // stream, say) is as unplayable here as a broken one.
        gint audioStreams = 0;
        g_object_get(playbin_.get(), "n-audio", &audioStreams, nullptr);
        if (audioStreams <= 0) {
            Fail();
            return;
        }
        ReadDuration();
        if (pendingSeek_ && durationKnown_ && *pendingSeek_ > duration_)
            pendingSeek_.reset();
        // The automatic output takes whatever it finds working: while the
        // sound server is away that may be a device nobody listens to. Only
        // the kind that played before counts as the output coming back.
        const QByteArray kind = OutputKind();
        if (lostAt_ && !outputKind_.isEmpty() && kind != outputKind_) {
            LoseOutput(
                QStringLiteral("%1 stands in for %2").arg(QString::fromUtf8(kind), QString::fromUtf8(outputKind_)));
            return;
        }
        if (lostAt_)
            qCDebug(lcEngine) << "the sound output is back";
        lostAt_.reset();
        if (outputKind_.isEmpty())
            outputKind_ = kind;
    }
    AllowJoins();
    if (pendingSeek_ || appliedRate_ != rate_) {
        const double from = pendingSeek_.value_or(CurrentPosition());
        pendingSeek_.reset();
        SeekTo(from);
    }
    if (target_ == GST_STATE_PLAYING)
        RequestState(GST_STATE_PLAYING);
}

void GstMediaEngine::OnEndOfStream()
{
    endWatch_->stop();
    if (atEnd_)
        return;
    atEnd_ = true;
    if (duration_ > 0)
        position_ = duration_;
    TellChanges();
    Q_EMIT EndOfStream(0);
}

void GstMediaEngine::OnJoinFailed()
{
    joiningTitle_.clear();
    joiningAuthor_.clear();
    if (endWatch_->isActive())
        return;
    lastWatched_ = -1;
    WatchForEnd();
}

// The open file plays out its end after the one that was to follow failed.
// There the pipeline waits for ever for that file and posts no end of
// stream, so the position is read until it no longer moves while playing.
// A paused file, or one that is still seeking, is waited for.
void GstMediaEngine::WatchForEnd()
{
    gint64 at = -1;
    const bool playing = current_ == GST_STATE_PLAYING && !seekInFlight_ && ReadPosition(&at);
    if (playing && at == lastWatched_) {
        qCDebug(lcEngine) << "end of the file before the one that failed";
        Fail();
        TellChanges();
        Q_EMIT EndOfStream(0);
        return;
    }
    lastWatched_ = playing ? at : -1;
    // Read again when the rest should have been heard; at least every
    // second, and never so soon that a moving position reads the same.
    std::chrono::milliseconds next(250);
    const auto length = static_cast<gint64>(duration_ * GST_SECOND);
    if (playing && durationKnown_ && length > at)
        next = std::chrono::milliseconds(static_cast<long long>((length - at) / GST_MSECOND / rate_));
    endWatch_->start(std::clamp(next, std::chrono::milliseconds(100), std::chrono::milliseconds(1000)));
}

// An undecodable file, or one that breaks while it plays: it is closed
// without a word and without an end of stream, and the next file plays as
// usual. Down to NULL, not READY: after a failed type finding, a playbin
// left at READY fails the next file's type finding too.
void GstMediaEngine::Fail()
{
    target_ = GST_STATE_READY;
    RequestState(GST_STATE_NULL);
    NewGeneration();
    open_ = false;
    lostAt_.reset();
    reopen_->stop();
}

QByteArray GstMediaEngine::OutputKind() const
{
    GstElement* sink = output_.get();
    if (!sink)
        return {};
    gst::ObjectPtr<GstElement> chosen;
    if (GST_IS_BIN(sink)) {
        // The automatic output holds the one it chose.
        GstIterator* children = gst_bin_iterate_sinks(GST_BIN(sink));
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(children, &item) == GST_ITERATOR_OK)
            chosen = gst::RefObject(GST_ELEMENT(g_value_get_object(&item)));
        g_value_unset(&item);
        gst_iterator_free(children);
    }
    GstElementFactory* factory = gst_element_get_factory(chosen ? chosen.get() : sink);
    return factory ? QByteArray(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) : QByteArray();
}

bool GstMediaEngine::FromOutput(GstMessage* message) const
{
    GstObject* source = GST_MESSAGE_SRC(message);
    GstObject* output = GST_OBJECT_CAST(output_.get());
    return source && output && (source == output || gst_object_has_as_ancestor(source, output));
}

// The sound output failed while the file was fine: most often the desktop's
// sound server went away. The pipeline comes down, and the file is opened
// again where it was every kReopenEvery; an output made anew finds the
// server again once it is back. Past kOutputGrace the file is given up and
// the engine says Stopped: it never says Playing while nothing can be heard.
void GstMediaEngine::LoseOutput(const QString& why)
{
    if (!lostAt_) {
        qCWarning(lcEngine).noquote() << "the sound output failed while playing" << fileName_.LogText() << "-" << why;
        lostAt_ = CurrentPosition();
        lostTarget_ = target_;
        sinceLost_.start();
    }
    RequestState(GST_STATE_NULL);
    NewGeneration();
    if (sinceLost_.elapsed() >= kOutputGrace.count() || lostTarget_ < GST_STATE_PAUSED) {
        qCWarning(lcEngine) << "the sound output did not come back; playing stopped";
        Fail();
        Q_EMIT Failed(why);
        return;
    }
    reopen_->start(kReopenEvery);
}

void GstMediaEngine::Reopen()
{
    if (!lostAt_ || !open_)
        return;
    const std::optional<QByteArray> uri = FileUri(fileName_);
    if (!uri) {
        Fail();
        TellChanges();
        return;
    }
    g_object_set(playbin_.get(), "uri", uri->constData(), nullptr);
    {
        const std::lock_guard lock(joinMutex_);
        streamFor_ = fileName_.Absolute().Bytes();
    }
    pendingSeek_ = *lostAt_;
    target_ = lostTarget_;
    Start();
    TellChanges();
}

// The pipeline is down at READY or NULL, its streaming threads stopped:
// whatever they left on the bus belongs to the file or the play that ended.
// The next messages start a new generation.
void GstMediaEngine::NewGeneration()
{
    generation_.fetch_add(1);
    joinsAllowed_.store(false);
    endWatch_->stop();
    {
        // A file that was to follow is dropped with the pipeline.
        const std::lock_guard lock(joinMutex_);
        joining_.reset();
    }
    joiningTitle_.clear();
    joiningAuthor_.clear();
    prerolled_ = false;
    atEnd_ = false;
    appliedRate_ = 1.0;
    pendingSeek_.reset();
    seekInFlight_.reset();
    position_ = 0;
    CountFrom(0);
}

void GstMediaEngine::RequestState(GstState state)
{
    if (!playbin_ || requested_ == state)
        return;
    requested_ = state;
    if (gst_element_set_state(playbin_.get(), state) == GST_STATE_CHANGE_FAILURE && state > GST_STATE_READY) {
        if (lostAt_)
            LoseOutput(QStringLiteral("the sound output cannot be opened"));
        else
            Fail();
    } else if (state <= GST_STATE_READY) {
        current_ = state;
    }
}

// Brings the open file towards target_. A speed or a position that must be
// in force from the first sound is set while the pipeline is paused after
// prerolling (OnAsyncDone), so that nothing is heard at the wrong speed.
void GstMediaEngine::Start()
{
    if (!prerolled_ && (pendingSeek_ || rate_ != 1.0))
        RequestState(GST_STATE_PAUSED);
    else
        RequestState(target_);
}

bool GstMediaEngine::SeekTo(double seconds)
{
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const auto at = static_cast<gint64>(std::llround(seconds * GST_SECOND));
    if (!gst_element_seek(playbin_.get(), rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, at, GST_SEEK_TYPE_NONE,
                          GST_CLOCK_TIME_NONE))
        return false;
    appliedRate_ = rate_;
    seekInFlight_ = seconds;
    position_ = seconds;
    CountFrom(seconds);
    atEnd_ = false;
    return true;
}

bool GstMediaEngine::SetFileName(const FilePath& path)
{
    fileName_ = path;
    open_ = false;
    lostAt_.reset();
    reopen_->stop();
    target_ = GST_STATE_READY;
    if (requested_ > GST_STATE_READY)
        RequestState(GST_STATE_READY);
    NewGeneration();
    {
        // What was to follow the file before is the caller's to say again.
        const std::lock_guard lock(joinMutex_);
        next_.reset();
        nextUri_.reset();
        nextKey_.clear();
        streamFor_ = path.Absolute().Bytes();
    }
    title_.clear();
    author_.clear();
    duration_ = 0;
    durationKnown_ = false;

    const std::optional<QByteArray> uri = FileUri(path);
    if (!uri)
        qCWarning(lcEngine).noquote() << "cannot play" << path.LogText() << "- not a file that can be read";
    if (playbin_ && uri) {
        qCDebug(lcEngine).noquote() << "opening" << uri->constData();
        g_object_set(playbin_.get(), "uri", uri->constData(), nullptr);
        open_ = true;
        target_ = GST_STATE_PLAYING;
        Start();
    }
    TellChanges();
    return open_;
}

void GstMediaEngine::Play()
{
    if (!open_)
        return;
    target_ = GST_STATE_PLAYING;
    if (lostAt_) {
        lostTarget_ = target_;
    } else {
        const bool restart = atEnd_ && prerolled_;
        if (restart)
            SeekTo(0);
        Start();
        if (restart)
            Q_EMIT PositionJumped();
    }
    TellChanges();
}

void GstMediaEngine::Pause()
{
    if (!open_)
        return;
    target_ = GST_STATE_PAUSED;
    if (lostAt_)
        lostTarget_ = target_;
    else
        Start();
    TellChanges();
}

void GstMediaEngine::Stop()
{
    if (!open_)
        return;
    target_ = GST_STATE_READY;
    lostAt_.reset();
    reopen_->stop();
    RequestState(GST_STATE_READY);
    NewGeneration();
    TellChanges();
}

bool GstMediaEngine::SetVolume(long hundredthsDb)
{
    if (!VolumeInRange(hundredthsDb))
        return false;
    {
        const std::lock_guard lock(volumeMutex_);
        volume_ = hundredthsDb;
    }
    ApplyVolume();
    TellChanges();
    return true;
}

// The user's volume and the loudness gain of the file heard, as one. Any
// thread: the streaming thread sets a file's gain as its stream starts.
void GstMediaEngine::ApplyVolume()
{
    if (!gain_)
        return;
    const std::lock_guard lock(volumeMutex_);
    const double db = volume_ / 100.0 + (loudnessOn_ ? fileGain_ : 0.0);
    // The element goes up to +20 dB.
    const gdouble linear = std::min(
        10.0, gst_stream_volume_convert_volume(GST_STREAM_VOLUME_FORMAT_DB, GST_STREAM_VOLUME_FORMAT_LINEAR, db));
    g_object_set(gain_.get(), "volume", linear, "mute", mute_ ? TRUE : FALSE, nullptr);
}

void GstMediaEngine::SetBalance(int balance)
{
    balance_ = BalanceHeld(balance);
    if (panorama_)
        g_object_set(panorama_.get(), "panorama", static_cast<gfloat>(balance_) / kBalanceRight, nullptr);
}

void GstMediaEngine::SetMute(bool mute)
{
    {
        const std::lock_guard lock(volumeMutex_);
        mute_ = mute;
    }
    ApplyVolume();
    TellChanges();
}

// The sound output answers from the clock and the segment it plays; it
// never waits for a streaming thread.
bool GstMediaEngine::ReadPosition(gint64* at) const
{
    return outputStage_ && gst_element_query_position(outputStage_.get(), GST_FORMAT_TIME, at) && *at >= 0;
}

// Asked of the output, which passes the question up to the demuxer or the
// parser without taking playbin's lock. Some parsers know the length only
// after reading a while: until it is known, each look asks again.
void GstMediaEngine::ReadDuration() const
{
    gint64 length = 0;
    if (durationKnown_ || !open_ || !outputStage_)
        return;
    if (gst_element_query_duration(outputStage_.get(), GST_FORMAT_TIME, &length) && length > 0) {
        duration_ = Seconds(length);
        durationKnown_ = true;
    }
}

double GstMediaEngine::CurrentPosition() const
{
    if (!open_)
        return 0;
    if (seekInFlight_)
        return *seekInFlight_;
    if (pendingSeek_)
        return *pendingSeek_;
    if (lostAt_)
        return *lostAt_;
    gint64 at = 0;
    if (!prerolled_ || atEnd_ || current_ < GST_STATE_PAUSED)
        return position_;
    if (OutputClockBroken())
        return position_ = Counted();
    if (ReadPosition(&at)) {
        const double played = joinSettling_ ? Seconds(sinceJoin_.nsecsElapsed()) * appliedRate_ : 0;
        if (joinSettling_ && Seconds(at) > played + 0.3)
            return position_ = played;
        joinSettling_ = false;
        position_ = Seconds(at);
        CountFrom(position_);
    }
    return position_;
}

// A clock that says more than a century has passed is one pulsesink's
// stream gave a wrapped-round time as it was uncorked.
bool GstMediaEngine::OutputClockBroken() const
{
    constexpr GstClockTime kCentury = 100ull * 365 * 24 * 3600 * GST_SECOND;
    if (!outputStage_)
        return false;
    const gst::ObjectPtr<GstClock> clock(gst_element_get_clock(outputStage_.get()));
    if (!clock)
        return false;
    const GstClockTime now = gst_clock_get_time(clock.get());
    return GST_CLOCK_TIME_IS_VALID(now) && now > kCentury;
}

void GstMediaEngine::CountFrom(double position) const
{
    countedFrom_ = position;
    if (current_ == GST_STATE_PLAYING && !seekInFlight_)
        countedSince_.start();
    else
        countedSince_.invalidate();
}

double GstMediaEngine::Counted() const
{
    double counted = countedFrom_;
    if (countedSince_.isValid())
        counted += Seconds(countedSince_.nsecsElapsed()) * appliedRate_;
    return durationKnown_ ? std::min(counted, duration_) : counted;
}

bool GstMediaEngine::SetCurrentPosition(double seconds)
{
    if (!open_ || !std::isfinite(seconds) || seconds < 0)
        return false;
    if (durationKnown_ && seconds > duration_)
        return false;
    if (prerolled_ && requested_ >= GST_STATE_PAUSED && !lostAt_) {
        if (!SeekTo(seconds))
            return false;
    } else if (lostAt_) {
        lostAt_ = seconds;
    } else {
        pendingSeek_ = seconds;
    }
    Q_EMIT PositionJumped();
    TellChanges();
    return true;
}

double GstMediaEngine::Duration() const
{
    ReadDuration();
    return open_ ? duration_ : 0;
}

bool GstMediaEngine::SetRate(double rate)
{
    // The speed is written again on every tick of the window's rate timer
    // and each time its event loop goes idle: an equal rate must cost
    // nothing, and must not seek, which would be heard.
    if (rate == rate_)
        return true;
    if (!RateInRange(rate))
        return false;
    rate_ = rate;
    // Otherwise the new rate waits for the next preroll (a new file, a play
    // after stop) or, at the end of the file, for the next Play.
    if (open_ && prerolled_ && !atEnd_ && requested_ >= GST_STATE_PAUSED && !lostAt_)
        SeekTo(CurrentPosition());
    TellChanges();
    return true;
}

std::optional<QString> GstMediaEngine::ClipTitle() const
{
    if (!open_)
        return std::nullopt;
    return title_;
}

std::optional<QString> GstMediaEngine::ClipAuthor() const
{
    if (!open_)
        return std::nullopt;
    return author_;
}

MediaEngine::PlayState GstMediaEngine::State() const
{
    if (!open_ || atEnd_)
        return PlayState::Stopped;
    switch (target_) {
    case GST_STATE_PLAYING:
        return PlayState::Playing;
    case GST_STATE_PAUSED:
        return PlayState::Paused;
    default:
        return PlayState::Stopped;
    }
}

}  // namespace corvan
