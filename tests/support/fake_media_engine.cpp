/*
 * Keeps engine state in plain fields and logs each setter call as one line in `calls`, so tests
 * can read back both values and request order. SetFileName opens only an existing regular file and
 * resets position, play state and the queued gapless file. Most setters then call TellChanges, but
 * a seek emits PositionJumped instead.
 */
#include "fake_media_engine.h"

#include <QFileInfo>

namespace corvan::test {

bool FakeMediaEngine::SetFileName(const FilePath& path)
{
    calls << QStringLiteral("FileName ") + path.Text();
    filePath = path;
    fileName = path.Text();
    position = 0;
    // An empty path or one that is not a regular file leaves the engine closed, so ClipTitle and
    // ClipAuthor then give no value.
    open = !path.IsEmpty() && QFileInfo(QString::fromUtf8(path.Bytes())).isFile();
    playing = open;
    paused = false;
    next.reset();
    TellChanges();
    return open;
}

bool FakeMediaEngine::SetVolume(long v)
{
    calls << QStringLiteral("Volume %1").arg(v);
    // The call is logged before the range check, so a refused volume still appears in
    // callsOf("Volume").
    if (!VolumeInRange(v))
        return false;
    volume = v;
    TellChanges();
    return true;
}

void FakeMediaEngine::SetBalance(int b)
{
    calls << QStringLiteral("Balance %1").arg(b);
    balance = BalanceHeld(b);
}

bool FakeMediaEngine::SetCurrentPosition(double s)
{
    calls << QStringLiteral("CurrentPosition %1").arg(s);
    if (!open || s < 0 || s > duration)
        return false;
    position = s;
    Q_EMIT PositionJumped();
    return true;
}

bool FakeMediaEngine::SetRate(double r)
{
    // Writing the current rate again is neither logged nor counted in rateWrites.
    if (r == rate)
        return true;
    ++rateWrites;
    calls << QStringLiteral("Rate %1").arg(r);
    rate = r;
    TellChanges();
    return true;
}

void FakeMediaEngine::SetMute(bool m)
{
    calls << QStringLiteral("Mute %1").arg(m ? 1 : 0);
    mute = m;
    TellChanges();
}

std::optional<QString> FakeMediaEngine::ClipTitle() const
{
    if (!open)
        return std::nullopt;
    return title;
}

std::optional<QString> FakeMediaEngine::ClipAuthor() const
{
    if (!open)
        return std::nullopt;
    return author;
}

QStringList FakeMediaEngine::callsOf(const QString& kind) const
{
    QStringList out;
    const QString prefix = kind + QLatin1Char(' ');
    for (const QString& c : calls) {
        // A bare entry such as "Play" yields an empty string; the trailing space in prefix keeps a
        // kind from matching a longer name that merely starts with it, e.g. "Volume -2400" gives
        // "-2400".
        if (c == kind)
            out << QString();
        else if (c.startsWith(prefix))
            out << c.mid(prefix.size());
    }
    return out;
}

}  // namespace corvan::test
