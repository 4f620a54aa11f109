#include "engine/media_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace corvan {

void MediaEngine::TellChanges()
{
    const Told now{State(), Volume(), Mute(), Rate(), Duration()};
    const Told before = std::exchange(told_, now);
    // Each signal may lead to a call that changes the engine again; that
    // call tells its own changes.
    if (now.state != before.state)
        Q_EMIT StateChanged();
    if (now.volume != before.volume)
        Q_EMIT VolumeChanged();
    if (now.mute != before.mute)
        Q_EMIT MuteChanged();
    if (now.rate != before.rate)
        Q_EMIT RateChanged();
    if (now.duration != before.duration)
        Q_EMIT DurationChanged();
}

bool NamesPlayableFile(const FilePath& path)
{
    if (path.IsEmpty())
        return false;
    struct stat st {};
    return ::stat(path.Bytes().constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
           && ::access(path.Bytes().constData(), R_OK) == 0;
}

}  // namespace corvan
