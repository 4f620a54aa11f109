/*
 * Keeps what callers set until Attach hands over a real MediaEngine, then forwards every call to
 * it. Before attaching, it answers from kept fields: a playable file counts as open and playing,
 * and nothing is measured, so there is no length and no tags. Attach replays the kept values into
 * the engine and relays its signals, so callers never see the handover.
 */
#include "engine/pending_media_engine.h"

#include <cmath>

namespace corvan {

PendingMediaEngine::PendingMediaEngine(QObject* parent)
    : MediaEngine(parent)
{
}

PendingMediaEngine::~PendingMediaEngine() = default;

void PendingMediaEngine::Attach(std::unique_ptr<MediaEngine> engine)
{
    // Only the first non-null engine is taken, so the kept values are replayed exactly once.
    if (engine_ || !engine)
        return;
    engine_ = std::move(engine);
    MediaEngine& e = *engine_;
    e.SetVolume(volume_);
    e.SetBalance(balance_);
    e.SetMute(mute_);
    e.SetRate(rate_);
    e.SetLoudnessOn(loudnessOn_);
    e.SetPlayOrder(order_);
    // An empty name means no file was ever opened, so nothing is opened on the engine.
    if (!fileName_.IsEmpty()) {
        // The file opens playing; a pause or a stop asked for since follows
        // at once, before anything is heard.
        e.SetFileName(fileName_);
        if (open_) {
            // A position is kept only after a seek while open; Stop and SetFileName drop it, so
            // the file then starts from its beginning.
            if (position_)
                e.SetCurrentPosition(*position_);
            if (state_ == PlayState::Paused)
                e.Pause();
            else if (state_ == PlayState::Stopped)
                e.Stop();
        }
    }
    // Set after SetFileName, because opening a file forgets the next one.
    e.SetNextFile(next_);
    connect(&e, &MediaEngine::EndOfStream, this, &MediaEngine::EndOfStream);
    connect(&e, &MediaEngine::TagsChanged, this, &MediaEngine::TagsChanged);
    connect(&e, &MediaEngine::FileJoined, this, &MediaEngine::FileJoined);
    connect(&e, &MediaEngine::PositionJumped, this, &MediaEngine::PositionJumped);
    connect(&e, &MediaEngine::Failed, this, &MediaEngine::Failed);
    // The values are read through this stand-in, which tells their changes
    // as its own.
    for (auto changed : {&MediaEngine::StateChanged, &MediaEngine::VolumeChanged, &MediaEngine::MuteChanged,
                         &MediaEngine::RateChanged, &MediaEngine::DurationChanged})
        connect(&e, changed, this, &PendingMediaEngine::TellChanges);
    // Compares the values now read through the engine with those last told, so a change at the
    // handover, such as a different state, is signalled once.
    TellChanges();
}

bool PendingMediaEngine::SetFileName(const FilePath& path)
{
    if (engine_)
        return engine_->SetFileName(path);
    fileName_ = path;
    // Same test the real engine applies, so a path refused here would be refused there too.
    open_ = NamesPlayableFile(path);
    state_ = open_ ? PlayState::Playing : PlayState::Stopped;
    position_.reset();
    // Opening a file forgets the file that was to follow, as the interface requires.
    next_.reset();
    TellChanges();
    return open_;
}

FilePath PendingMediaEngine::FileName() const
{
    return engine_ ? engine_->FileName() : fileName_;
}

void PendingMediaEngine::Play()
{
    if (engine_)
        return engine_->Play();
    if (open_)
        state_ = PlayState::Playing;
    TellChanges();
}

void PendingMediaEngine::Pause()
{
    if (engine_)
        return engine_->Pause();
    if (open_)
        state_ = PlayState::Paused;
    TellChanges();
}

void PendingMediaEngine::Stop()
{
    if (engine_)
        return engine_->Stop();
    if (open_) {
        state_ = PlayState::Stopped;
        position_.reset();
    }
    TellChanges();
}

MediaEngine::PlayState PendingMediaEngine::State() const
{
    if (engine_)
        return engine_->State();
    // With nothing open the state is Stopped whatever was asked.
    return open_ ? state_ : PlayState::Stopped;
}

long PendingMediaEngine::Volume() const
{
    return engine_ ? engine_->Volume() : volume_;
}

bool PendingMediaEngine::SetVolume(long hundredthsDb)
{
    if (engine_)
        return engine_->SetVolume(hundredthsDb);
    if (!VolumeInRange(hundredthsDb))
        return false;
    volume_ = hundredthsDb;
    TellChanges();
    return true;
}

int PendingMediaEngine::Balance() const
{
    return engine_ ? engine_->Balance() : balance_;
}

void PendingMediaEngine::SetBalance(int balance)
{
    if (engine_)
        return engine_->SetBalance(balance);
    // Held at the nearest end, for example 12000 becomes 10000; balance has no change signal, so
    // nothing is told.
    balance_ = BalanceHeld(balance);
}

double PendingMediaEngine::CurrentPosition() const
{
    if (engine_)
        return engine_->CurrentPosition();
    return open_ ? position_.value_or(0.0) : 0.0;
}

bool PendingMediaEngine::SetCurrentPosition(double seconds)
{
    // Only a negative or non-finite position is refused here.
    if (engine_)
        return engine_->SetCurrentPosition(seconds);
    // The length is not known yet: a position past the end is the real
    // engine's to refuse.
    if (!open_ || !std::isfinite(seconds) || seconds < 0)
        return false;
    position_ = seconds;
    // Emitted directly because the position is not among the values TellChanges compares.
    Q_EMIT PositionJumped();
    return true;
}

double PendingMediaEngine::Duration() const
{
    return engine_ ? engine_->Duration() : 0.0;
}

double PendingMediaEngine::Rate() const
{
    return engine_ ? engine_->Rate() : rate_;
}

bool PendingMediaEngine::SetRate(double rate)
{
    if (engine_)
        return engine_->SetRate(rate);
    // Checked before the range, so asking for the rate already in force succeeds without a change
    // signal.
    if (rate == rate_)
        return true;
    if (!RateInRange(rate))
        return false;
    rate_ = rate;
    TellChanges();
    return true;
}

bool PendingMediaEngine::Mute() const
{
    return engine_ ? engine_->Mute() : mute_;
}

void PendingMediaEngine::SetMute(bool mute)
{
    if (engine_)
        return engine_->SetMute(mute);
    mute_ = mute;
    TellChanges();
}

std::optional<QString> PendingMediaEngine::ClipTitle() const
{
    if (engine_)
        return engine_->ClipTitle();
    // An empty title while open matches the real engine's answer while tags are still being read.
    return open_ ? std::optional<QString>(QString()) : std::nullopt;
}

void PendingMediaEngine::SetNextFile(const std::optional<FilePath>& next)
{
    if (engine_)
        return engine_->SetNextFile(next);
    next_ = next;
}

bool PendingMediaEngine::LoudnessOn() const
{
    return engine_ ? engine_->LoudnessOn() : loudnessOn_;
}

void PendingMediaEngine::SetLoudnessOn(bool on)
{
    if (engine_)
        return engine_->SetLoudnessOn(on);
    // Only kept, with no signal, and applied when an engine is attached.
    loudnessOn_ = on;
}

void PendingMediaEngine::SetPlayOrder(const PlayOrder& order)
{
    if (engine_)
        return engine_->SetPlayOrder(order);
    order_ = order;
}

std::optional<QString> PendingMediaEngine::ClipAuthor() const
{
    if (engine_)
        return engine_->ClipAuthor();
    return open_ ? std::optional<QString>(QString()) : std::nullopt;
}

}  // namespace corvan
