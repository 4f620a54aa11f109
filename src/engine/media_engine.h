#pragma once

#include "engine/file_path.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvan {

// The queue as loudness sees it: its files in their order, the one playing
// (-1 for none), and whether they play in that order.
struct PlayOrder {
    std::shared_ptr<const std::vector<FilePath>> files;
    int current = -1;
    bool inOrder = true;
    friend bool operator==(const PlayOrder&, const PlayOrder&) = default;
};

// The playback component of the main window. Every call comes from the
// user-interface thread, and every signal is emitted on it. Nothing here
// waits for the threads that decode and play: what the engine reports
// (state, position, length, tags) are values it keeps current, and it says
// when they change, so nobody needs to ask again and again.
//
// Writes that can be refused return false and leave the value in force;
// the others cannot fail, with or without a file open.
class MediaEngine : public QObject {
    Q_OBJECT

public:
    static constexpr long kVolumeMin = -10000;
    static constexpr long kVolumeMax = 0;
    static constexpr int kBalanceLeft = -10000;
    static constexpr int kBalanceRight = 10000;
    // Speeds outside this range are refused; the program uses 0.3 to 2.0.
    static constexpr double kRateMin = 0.1;
    static constexpr double kRateMax = 4.0;

    // The rules every engine applies to what it is given.
    static constexpr bool VolumeInRange(long hundredthsDb)
    {
        return hundredthsDb >= kVolumeMin && hundredthsDb <= kVolumeMax;
    }
    static constexpr int BalanceHeld(int balance)
    {
        return balance < kBalanceLeft ? kBalanceLeft : balance > kBalanceRight ? kBalanceRight : balance;
    }
    static constexpr bool RateInRange(double rate) { return rate >= kRateMin && rate <= kRateMax; }  // false for NaN

    using QObject::QObject;
    ~MediaEngine() override = default;

    // Opens the file and starts it from its beginning, replacing what played.
    // Returns at once; false when the path cannot name a playable file (empty,
    // missing, a folder). A file that turns out to be undecodable simply does
    // not play: no EndOfStream follows.
    virtual bool SetFileName(const FilePath& path) = 0;
    virtual FilePath FileName() const = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;

    // Where the open file stands. Stopped also with nothing open, at the
    // file's end and after a file failed. An engine that cannot tell says
    // Stopped.
    enum class PlayState { Stopped, Paused, Playing };
    virtual PlayState State() const { return PlayState::Stopped; }

    // Hundredths of a decibel, kVolumeMin..kVolumeMax.
    virtual long Volume() const = 0;
    virtual bool SetVolume(long hundredthsDb) = 0;

    // kBalanceLeft (left only) .. kBalanceRight (right only); out-of-range
    // values are held at the nearest end.
    virtual int Balance() const = 0;
    virtual void SetBalance(int balance) = 0;

    // Seconds from the start of the open clip; 0 with nothing open.
    virtual double CurrentPosition() const = 0;
    // Refused (false) before 0, with nothing open, or past the end.
    virtual bool SetCurrentPosition(double seconds) = 0;
    virtual double Duration() const = 0;

    // Playback speed with the pitch kept; holds for files opened later.
    virtual double Rate() const = 0;
    virtual bool SetRate(double rate) = 0;

    virtual bool Mute() const = 0;
    virtual void SetMute(bool mute) = 0;

    // Tags of the open clip: nullopt with nothing open, possibly empty
    // right after SetFileName while the tags are still being read.
    virtual std::optional<QString> ClipTitle() const = 0;
    virtual std::optional<QString> ClipAuthor() const = 0;

    // Gapless play: the file that is to follow the open one without a gap,
    // as things stand now. The caller says it again whenever what decides it
    // changes; the engine takes the one in force when the open file runs
    // out, without asking anyone. The file taken follows without a gap,
    // FileJoined telling when it starts to be heard (no EndOfStream comes for
    // the file before). Nothing named, or an engine that cannot join files,
    // and the file ends as always. Opening a file forgets it.
    virtual void SetNextFile(const std::optional<FilePath>& next) { (void)next; }

    // Same loudness: each file plays at the gain that brings it to one
    // loudness, from its tags or from measuring it, from its first sample
    // to its last (joins included); a file not known yet plays at the gain
    // of the one before. The queue's files are measured ahead, in the
    // background; while they play in order they keep the levels between
    // them (album gain), otherwise each plays at its own (track gain).
    // On at start; turning it off is heard at once. An engine without it
    // says off.
    virtual bool LoudnessOn() const { return false; }
    virtual void SetLoudnessOn(bool on) { (void)on; }
    // Said again whenever the queue, the file playing or the order changes;
    // the same files again cost nothing.
    virtual void SetPlayOrder(const PlayOrder& order) { (void)order; }

Q_SIGNALS:
    // Once per end of the open file. The number carries no meaning.
    void EndOfStream(int result);
    // The open clip's title or author changed: its tags were read.
    void TagsChanged();
    // The file named by SetNextFile followed the one before without a gap
    // and starts to be heard; it is now the open file.
    void FileJoined();
    // State(), Volume(), Mute(), Rate() or Duration() reads otherwise than
    // when it was last told.
    void StateChanged();
    void VolumeChanged();
    void MuteChanged();
    void RateChanged();
    void DurationChanged();
    // The position was moved (a seek, a restart from the end): it no longer
    // follows from the one before.
    void PositionJumped();
    // The open file, or the sound output, failed; `message` says why, for
    // people.
    void Failed(const QString& message);

protected:
    // Emits the change signal of each value that reads otherwise than when
    // it was last told. Engines call it after whatever may change them.
    void TellChanges();

private:
    struct Told {
        PlayState state = PlayState::Stopped;
        long volume = 0;
        bool mute = false;
        double rate = 1.0;
        double duration = 0;
    };
    Told told_;
};

// Whether `path` can name a file to play: an existing, readable, non-empty
// regular file (not a folder, and not a pipe or a device, whose reading
// would wait for ever).
bool NamesPlayableFile(const FilePath& path);

}  // namespace corvan
