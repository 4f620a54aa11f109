/*
 * Picks the end-of-file rule by testing flags in a fixed order, so an earlier true flag hides
 * every later one.
 */
#include "playback/end_of_track_rule.h"

namespace corvan {

EndOfTrackRule ChooseEndOfTrackRule(const EndOfTrackState& s)
{
    if (s.repeat)
        return EndOfTrackRule::RepeatSong;
    if (s.turnOff)
        return EndOfTrackRule::TurnOff;
    if (s.shuffle)
        return EndOfTrackRule::Shuffle;
    // Compared as exact text, ahead of Check4, so a matched wrap overrides going up.
    if (s.label2 == s.label4)
        return EndOfTrackRule::WrapToFirst;
    if (s.up)
        return EndOfTrackRule::GoUp;
    return EndOfTrackRule::GoDown;
}

}  // namespace corvan
