#pragma once

#include "engine/gst_handles.h"
#include "engine/media_engine.h"
#include "engine/playback_engine.h"
#include "loudness/loudness_keeper.h"

#include <QElapsedTimer>

#include <atomic>
#include <mutex>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace corvan {

// The MediaEngine on GStreamer's playbin. Every call into GStreamer happens
// on the thread that owns the engine (the user-interface thread), and bus
// messages are read there through the bus's file descriptor, so delivery
// does not depend on which event dispatcher Qt runs.
//
// Neither side waits for the other. GStreamer's streaming threads find what
// they need (the file to follow) already published; this thread never asks
// playbin itself anything, since playbin answers a query only once a
// streaming thread lets go of it, and a streaming thread switching files can
// hold it while it waits for pads this thread would have to let go. The
// position is read from the sound output, which answers from its own clock,
// and everything else is kept from the bus.
class GstMediaEngine final : public MediaEngine {
    Q_OBJECT

public:
    // What the engine measures of the files' loudness is kept in
    // `loudnessCache` (none: in memory only, for this engine's life).
    explicit GstMediaEngine(AudioOutput output, QObject* parent = nullptr, QString loudnessCache = {});
    ~GstMediaEngine() override;

    GstMediaEngine(const GstMediaEngine&) = delete;
    GstMediaEngine& operator=(const GstMediaEngine&) = delete;

    bool SetFileName(const FilePath& path) override;
    FilePath FileName() const override { return fileName_; }

    void Play() override;
    void Pause() override;
    void Stop() override;
    PlayState State() const override;

    long Volume() const override { return volume_; }
    bool SetVolume(long hundredthsDb) override;
    int Balance() const override { return balance_; }
    void SetBalance(int balance) override;

    double CurrentPosition() const override;
    bool SetCurrentPosition(double seconds) override;
    double Duration() const override;

    double Rate() const override { return rate_; }
    bool SetRate(double rate) override;

    bool Mute() const override { return mute_; }
    void SetMute(bool mute) override;

    std::optional<QString> ClipTitle() const override;
    std::optional<QString> ClipAuthor() const override;
    void SetNextFile(const std::optional<FilePath>& next) override;
    bool LoudnessOn() const override { return loudnessOn_; }
    void SetLoudnessOn(bool on) override;
    void SetPlayOrder(const PlayOrder& order) override;
    // What the engine knows of the queue's loudness (tests, benchmarks).
    const LoudnessKeeper& Loudness() const { return *loudness_; }

    // The playbin, for tests and benchmarks that watch what reaches the sound
    // output. Changing its state or properties from outside breaks the
    // engine's bookkeeping. Null when GStreamer could not be started.
    GstElement* Pipeline() const { return playbin_.get(); }
    // The element that plays the sound out, behind the balance.
    GstElement* Output() const { return output_.get(); }

private:
    static GstBusSyncReply StampMessage(GstBus* bus, GstMessage* message, gpointer self);
    static void OnAboutToFinish(GstElement* playbin, gpointer self);
    static GstPadProbeReturn OnOutputEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    void OnStreamStart();
    void OnStreamStarts();
    void OnStreamTags(const GstTagList* tags);
    void SetFileGain(double db);
    void ReadDuration() const;
    bool ReadPosition(gint64* at) const;
    bool OutputClockBroken() const;
    // The position counted on the monotonic clock from `position`, from now
    // on while playing.
    void CountFrom(double position) const;
    double Counted() const;

    void DrainBus();
    void Dispatch(GstMessage* message);
    void OnAsyncDone();
    void OnEndOfStream();
    void OnJoinFailed();
    void WatchForEnd();
    void Fail();
    bool FromOutput(GstMessage* message) const;
    QByteArray OutputKind() const;
    void LoseOutput(const QString& why);
    void Reopen();
    void AllowJoins();

    void Start();
    void RequestState(GstState state);
    bool SeekTo(double seconds);
    void NewGeneration();
    void ApplyVolume();

    gst::PipelinePtr playbin_;
    gst::ObjectPtr<GstBus> bus_;
    gst::ObjectPtr<GstElement> panorama_;
    gst::ObjectPtr<GstElement> gain_;
    gst::ObjectPtr<GstElement> output_;
    // The output with the balance and the volume before it: what the
    // position and the length are asked of.
    gst::ObjectPtr<GstElement> outputStage_;
    QSocketNotifier* busNotifier_ = nullptr;
    // Set while the file that was to follow has failed and the open one
    // plays out its end, after which the pipeline stops without an end of
    // stream (WatchForEnd).
    QTimer* endWatch_ = nullptr;
    gint64 lastWatched_ = -1;
    // The sound output went away (its server restarted, say): the file is
    // opened again where it was, a few times, until the output is back or
    // kOutputGrace has passed.
    QTimer* reopen_ = nullptr;
    std::optional<double> lostAt_;
    GstState lostTarget_ = GST_STATE_NULL;
    QElapsedTimer sinceLost_;
    QByteArray outputKind_;  // the output element that played first

    // Every bus message is stamped with the generation in force when it was
    // posted. A new generation starts whenever the pipeline is brought down
    // (a new file, a stop, a failure), so that an end of stream or an error
    // of the file before, still waiting on the bus, is dropped instead of
    // being taken for the current file's. Written here, read by GStreamer's
    // threads.
    std::atomic<quint64> generation_{1};

    // Values the callers set; they outlive the file that is open.
    FilePath fileName_;
    long volume_ = 0;  // written under volumeMutex_
    int balance_ = 0;
    bool mute_ = false;  // written under volumeMutex_
    double rate_ = 1.0;
    bool loudnessOn_ = true;

    // Loudness. The gain of the file heard is set on the streaming thread
    // when the file's stream starts at the output, so that it holds from
    // its first sample; the user's volume is set on this thread. Both go
    // into one element under volumeMutex_, held only to set it.
    std::unique_ptr<LoudnessKeeper> loudness_;
    PlayOrder order_;
    LoudnessKeeper::Files orderKeys_;  // order_'s files as absolute paths
    std::mutex volumeMutex_;
    double fileGain_ = 0;  // guarded by volumeMutex_: decibels
    // The streaming thread's own: whether the gain of the stream heard is
    // known, and whether its first sample went out (after which its gain
    // no longer changes).
    bool streamGainKnown_ = false;
    bool streamHeard_ = false;
    bool gainInForceKnown_ = false;  // some file's known gain is in force

    // The open file.
    bool open_ = false;
    GstState target_ = GST_STATE_NULL;     // what the caller asked for
    GstState requested_ = GST_STATE_NULL;  // what was last asked of GStreamer
    GstState current_ = GST_STATE_NULL;    // what playbin last reported
    bool prerolled_ = false;               // ASYNC_DONE seen since brought up
    bool atEnd_ = false;
    double appliedRate_ = 1.0;            // the rate of the segment playing
    std::optional<double> pendingSeek_;   // waits for the preroll
    std::optional<double> seekInFlight_;  // sent, not yet completed
    QString title_;
    QString author_;

    // Gapless play. Shortly before a file runs out, playbin asks for the
    // next one on a streaming thread and must have it before it returns:
    // that thread takes what SetNextFile last published, under a lock that
    // is only ever held for a copy, and never waits for this thread.
    std::mutex joinMutex_;
    std::optional<FilePath> next_;       // guarded by joinMutex_
    std::optional<QByteArray> nextUri_;  // guarded by joinMutex_
    QByteArray nextKey_;                 // guarded: next_ as an absolute path
    QByteArray streamFor_;               // guarded: the file whose stream starts next
    std::optional<FilePath> joining_;    // guarded: handed to playbin, not yet heard
    // A file so short that playbin runs out of it before it has even begun
    // to play is left to end as usual: a file joined on before the first has
    // prerolled can leave the pipeline waiting for ever.
    std::atomic<bool> joinsAllowed_{false};
    // Tags of the file joining, read while the one before still plays.
    QString joiningTitle_;
    QString joiningAuthor_;
    // For a moment after a join the pipeline still reports the position in
    // the file before: until it reports one within the new file, the
    // position is the time played since the join.
    QElapsedTimer sinceJoin_;
    mutable bool joinSettling_ = false;

    // The last good answers, 0 until one is known: the output cannot tell
    // the position while the pipeline changes state, and the length is read
    // when the bus says it is known or has changed.
    mutable double position_ = 0;
    mutable double duration_ = 0;
    mutable bool durationKnown_ = false;

    // As its stream is uncorked soon after it started, pulsesink's clock
    // can take a wrapped-round time and stand there for the rest of the
    // file (a sound clock never goes back) while the sound plays on; the
    // output's reading of the position then stands still too. The position
    // is then counted on from the last good reading or jump.
    mutable double countedFrom_ = 0;
    mutable QElapsedTimer countedSince_;  // valid while playing
};

}  // namespace corvan
