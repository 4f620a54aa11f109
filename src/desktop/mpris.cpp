/*
 * Turns the desktop's remote-control requests into presses of the window's own buttons and menu
 * items, and reports back what changed. Each command works a control and then calls Refresh.
 * Refresh takes a Snapshot of engine and controls, compares it with the last one told (told_) and
 * emits PropertiesChanged with only the differing properties. PositionWatch, fed by the same
 * Refresh, tells playback moving the position apart from a jump, which goes out as Seeked. Free
 * functions convert between the engine's units and the desktop's.
 */
#include "desktop/mpris.h"

#include "desktop/open_in_window.h"

#include "audio/balance_speed.h"
#include "playback/transport.h"
#include "shell/form2.h"

#include <QAction>
#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvan {

double VolumeToFactor(long hundredthsDb)
{
    // Example: -2000 gives 10^(-2000/2000) = 0.1, and 0 gives 1. Anything at or below the floor
    // gives 0.0, and values above the ceiling are held to it.
    if (hundredthsDb <= MediaEngine::kVolumeMin)
        return 0.0;
    return std::pow(10.0, static_cast<double>(std::min(hundredthsDb, MediaEngine::kVolumeMax)) / 2000.0);
}

long FactorToVolume(double factor)
{
    if (!(factor > 0))
        return MediaEngine::kVolumeMin;
    if (factor >= 1)
        return MediaEngine::kVolumeMax;
    // Inverse of VolumeToFactor: 0.5 gives 2000 * log10(0.5) = -602.06, rounded to -602. The clamp
    // keeps very small factors from going below the floor.
    const long volume = std::lround(2000.0 * std::log10(factor));
    return std::clamp(volume, MediaEngine::kVolumeMin, MediaEngine::kVolumeMax);
}

std::optional<std::size_t> NearestSpeed(double rate)
{
    if (!(rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    const auto& rates = BalanceSpeed::kSpeedRates;
    std::size_t best = 0;
    // Strict < keeps the lower index when two rates lie equally near.
    for (std::size_t i = 1; i < rates.size(); ++i) {
        if (std::abs(rates[i] - rate) < std::abs(rates[best] - rate))
            best = i;
    }
    return best;
}

qlonglong ToMicroseconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // Example: 1.5 s gives 1500000 µs, while infinity or NaN give 0.
    return std::llround(seconds * 1e6);
}

QDBusObjectPath TrackId(const FilePath& path)
{
    if (path.IsEmpty())
        return QDBusObjectPath(kMprisNoTrack.toString());
    // The path's raw bytes are hashed, so names that are not UTF-8 still get their own id. The
    // first 8 digest bytes give 16 hex digits, all valid in an object path element.
    const QByteArray digest = QCryptographicHash::hash(path.Bytes(), QCryptographicHash::Sha1);
    return QDBusObjectPath(QStringLiteral("/org/corvan/player/track/") + QString::fromLatin1(digest.left(8).toHex()));
}

QVariantMap TrackMetadata(const TrackInfo& track)
{
    QVariantMap map;
    if (track.path.IsEmpty())
        return map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(track.path)));
    map.insert(QStringLiteral("xesam:title"), track.title.isEmpty() ? track.path.Name().Text() : track.title);
    if (!track.author.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{track.author});
    // Escaped from the bytes, so that the URL names the same file.
    map.insert(QStringLiteral("xesam:url"), QString::fromLatin1(track.path.Uri()));
    if (track.duration > 0)
        map.insert(QStringLiteral("mpris:length"), ToMicroseconds(track.duration));
    return map;
}

bool PositionWatch::Jumped(double position, double now, bool playing, double rate)
{
    bool jumped = false;
    if (position_ && playing_ == playing) {
        // Example: the last look saw 10 s at clock 100, playing at rate 1, so a look at clock 103
        // expects 13 s. Then 13.4 passes as playback, and 20 is a jump. While paused, the position
        // is expected to stay put.
        const double expected = *position_ + (playing ? (now - time_) * rate : 0.0);
        jumped = std::abs(position - expected) > kTolerance;
    }
    Reset(position, now, playing);
    return jumped;
}

void PositionWatch::Reset(double position, double now, bool playing)
{
    position_ = position;
    time_ = now;
    playing_ = playing;
}

Mpris::Mpris(Form2& form)
    : QObject(&form)
    , form_(form)
    , engine_(form.Engine())
{
    setObjectName(QStringLiteral("Mpris"));
    clock_.start();
    // The state at construction is the baseline, so the first Refresh reports only what changed
    // after it.
    told_ = take();
    watch_.Reset(engine_.CurrentPosition(), clockSeconds(), engine_.State() == MediaEngine::PlayState::Playing);
}

void Mpris::Raise()
{
    form_.show();
    form_.setWindowState(form_.windowState() & ~Qt::WindowMinimized);
    form_.raise();
    form_.activateWindow();
}

void Mpris::Quit()
{
    QAction* exit = form_.Menu().mnupopupexit;
    // Queued, so the trigger runs after the current bus call has returned and its reply has gone
    // out.
    QMetaObject::invokeMethod(
        exit, [exit] { exit->trigger(); }, Qt::QueuedConnection);
}

void Mpris::Play()
{
    if (fileOpen())
        form_.Menu().mnupopupresume->trigger();
    else
        form_.Controls().Command13->click();
    Refresh();
}

void Mpris::Pause()
{
    // When stopped there is nothing to pause, so there is no click and no Refresh.
    if (engine_.State() == MediaEngine::PlayState::Stopped)
        return;
    form_.Controls().Command14->click();
    Refresh();
}

void Mpris::PlayPause()
{
    if (engine_.State() == MediaEngine::PlayState::Playing)
        Pause();
    else
        Play();
}

void Mpris::Stop()
{
    form_.Controls().Command15->click();
    Refresh();
}

void Mpris::Next()
{
    form_.Controls().Command11->click();
    Refresh();
}

void Mpris::Previous()
{
    form_.Controls().Command12->click();
    Refresh();
}

void Mpris::Seek(qlonglong offsetUs)
{
    if (!fileOpen())
        return;
    // Example: at 5 s, an offset of -10000000 µs gives -5 s, held to 0 below. A target exactly at
    // the duration still seeks; only one past it moves to the next track.
    const double target = engine_.CurrentPosition() + static_cast<double>(offsetUs) / 1e6;
    if (target > engine_.Duration()) {
        Next();
        return;
    }
    seekTo(std::max(target, 0.0));
}

void Mpris::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs)
{
    // The id is recomputed from the engine's current file, so an id for a file no longer open is
    // ignored. These refusals return quietly.
    if (!fileOpen() || trackId != TrackId(engine_.FileName()))
        return;
    const double target = static_cast<double>(positionUs) / 1e6;
    if (target < 0 || target > engine_.Duration())
        return;
    seekTo(target);
}

QString Mpris::OpenUri(const QString& uri)
{
    // As the same file given on the command line: its folder listed, and it
    // starts there as a double-click would.
    const FilePath path = FilePath::FromUri(uri.toUtf8());
    if (path.IsEmpty())
        return QStringLiteral("not a local file named by an absolute path: %1").arg(uri.left(300));
    const OpenPlan plan = PlanOpening({path});
    // A plan of kind Nothing opens nothing; its problems, if any, become the returned text.
    if (plan.kind == OpenPlan::Kind::Nothing)
        return plan.problems.isEmpty() ? QStringLiteral("nothing to open") : ProblemsInBrief(plan.problems);
    OpenInWindow(form_, plan);
    Refresh();
    return {};
}

void Mpris::seekTo(double seconds)
{
    // The engine says it moved (OnPositionJumped).
    engine_.SetCurrentPosition(seconds);
}

void Mpris::OnPositionJumped()
{
    const double position = engine_.CurrentPosition();
    // The watch takes in the new position, so the next Refresh does not report the same jump again
    // as Seeked.
    watch_.Reset(position, clockSeconds(), engine_.State() == MediaEngine::PlayState::Playing);
    Q_EMIT Seeked(ToMicroseconds(position));
}

QString Mpris::PlaybackStatus() const
{
    switch (engine_.State()) {
    case MediaEngine::PlayState::Playing:
        return QStringLiteral("Playing");
    case MediaEngine::PlayState::Paused:
        return QStringLiteral("Paused");
    case MediaEngine::PlayState::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString Mpris::LoopStatus() const
{
    return form_.Controls().Check1->checkState() == Qt::Checked ? QStringLiteral("Track") : QStringLiteral("None");
}

void Mpris::SetLoopStatus(const QString& status)
{
    bool want = false;
    // Any other status, such as Playlist, returns before Refresh and changes nothing.
    if (status == u"Track")
        want = true;
    else if (status != u"None")
        return;
    // The repeat item toggles, so it is triggered only when the box differs from what is wanted.
    if ((LoopStatus() == u"Track") != want)
        form_.Menu().mnupopupoptionsrepeat->trigger();
    Refresh();
}

double Mpris::Rate() const
{
    // The marked speed item when the speed control exists, else the engine's own rate.
    if (const BalanceSpeed* speed = form_.Commands().speed)
        return speed->MarkedRate();
    return engine_.Rate();
}

void Mpris::SetRate(double rate)
{
    // Zero pauses rather than picking a speed. Negative, infinite and NaN rates get no index from
    // NearestSpeed and are ignored.
    if (rate == 0) {
        Pause();
        return;
    }
    const auto index = NearestSpeed(rate);
    if (!index)
        return;
    speedItem(*index)->trigger();
    Refresh();
}

QAction* Mpris::speedItem(std::size_t index) const
{
    Form2Menu& m = form_.Menu();
    // The items must stand in the same order as kSpeedRates; at() throws std::out_of_range for an
    // index past them.
    const std::array<QAction*, BalanceSpeed::kSpeedRates.size()> items{m.mnupopup25, m.mnupopup50, m.mnupopup100,
                                                                       m.mnupopup150, m.mnupopup200};
    return items.at(index);
}

bool Mpris::Shuffle() const
{
    return form_.Controls().Check3->checkState() == Qt::Checked;
}

void Mpris::SetShuffle(bool on)
{
    if (Shuffle() != on)
        form_.Menu().mnupopupoptionsshufle->trigger();
    Refresh();
}

bool Mpris::fileOpen() const
{
    return !engine_.FileName().IsEmpty() && engine_.Duration() > 0;
}

QVariantMap Mpris::Metadata() const
{
    if (!fileOpen())
        return {};
    return TrackMetadata({engine_.FileName(), engine_.ClipTitle().value_or(QString()),
                          engine_.ClipAuthor().value_or(QString()), engine_.Duration()});
}

double Mpris::Volume() const
{
    return VolumeToFactor(engine_.Volume());
}

void Mpris::SetVolume(double factor)
{
    // NaN is refused here. FactorToVolume takes infinity to the ceiling and negative infinity to
    // the floor.
    if (std::isnan(factor))
        return;
    engine_.SetVolume(FactorToVolume(factor));
    Refresh();
}

qlonglong Mpris::Position() const
{
    return ToMicroseconds(engine_.CurrentPosition());
}

double Mpris::MinimumRate() const
{
    return BalanceSpeed::kSpeedRates.front();
}

double Mpris::MaximumRate() const
{
    return BalanceSpeed::kSpeedRates.back();
}

double Mpris::clockSeconds() const
{
    return static_cast<double>(clock_.elapsed()) / 1000.0;
}

Mpris::Snapshot Mpris::take() const
{
    Snapshot s;
    s.file = engine_.FileName();
    s.status = PlaybackStatus();
    s.metadata = Metadata();
    s.volume = Volume();
    s.rate = Rate();
    s.loop = LoopStatus();
    s.shuffle = Shuffle();
    return s;
}

void Mpris::Refresh()
{
    const Snapshot now = take();
    QVariantMap changed;
    // Each field is compared with the last snapshot told. The file itself is no property and only
    // steers the position watch below.
    if (now.status != told_.status)
        changed.insert(QStringLiteral("PlaybackStatus"), now.status);
    if (now.metadata != told_.metadata)
        changed.insert(QStringLiteral("Metadata"), now.metadata);
    if (now.volume != told_.volume)
        changed.insert(QStringLiteral("Volume"), now.volume);
    if (now.rate != told_.rate)
        changed.insert(QStringLiteral("Rate"), now.rate);
    if (now.loop != told_.loop)
        changed.insert(QStringLiteral("LoopStatus"), now.loop);
    if (now.shuffle != told_.shuffle)
        changed.insert(QStringLiteral("Shuffle"), now.shuffle);
    const bool sameFile = now.file == told_.file;
    // Stored before the signal goes out, so a Refresh reached from one of its handlers compares
    // against the new values.
    told_ = now;
    if (!changed.isEmpty())
        Q_EMIT PropertiesChanged(kMprisPlayerInterface.toString(), changed);

    // A new file starts at its beginning: the new metadata says so, and a
    // jump back to 0 is no seek.
    const double position = engine_.CurrentPosition();
    const bool playing = engine_.State() == MediaEngine::PlayState::Playing;
    // Example: the same file, playing at rate 1, read 40 s at the last look and 5 s two seconds
    // later. Since 42 was expected, Seeked goes out with 5000000.
    if (!sameFile)
        watch_.Reset(position, clockSeconds(), playing);
    else if (watch_.Jumped(position, clockSeconds(), playing, engine_.Rate()))
        Q_EMIT Seeked(ToMicroseconds(position));
}

}  // namespace corvan
