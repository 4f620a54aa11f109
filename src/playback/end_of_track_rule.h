#pragma once

#include <QString>

namespace corvan {

// What the end of a file leads to; the first rule that applies wins.
enum class EndOfTrackRule {
    RepeatSong,   // Check1: the selected entry again
    TurnOff,      // Check2: the program ends at once
    Shuffle,      // Check3: two entries on, Label4 untouched
    WrapToFirst,  // Label2 reads as Label4: back to entry 0
    GoUp,         // Check4: the entry before
    GoDown,       // the entry after
};

// The state the rules read, taken from the window when the file ends.
struct EndOfTrackState {
    bool repeat = false;   // Check1
    bool turnOff = false;  // Check2
    bool shuffle = false;  // Check3
    bool up = false;       // Check4
    QString label4;
    QString label2;
};

EndOfTrackRule ChooseEndOfTrackRule(const EndOfTrackState& state);

}  // namespace corvan
