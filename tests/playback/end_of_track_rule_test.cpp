/*
 * Checks that ChooseEndOfTrackRule follows a fixed order, read off the rows: repeat beats
 * everything, then turn off, then shuffle, then the wrap to the first entry when Label4 equals
 * Label2, then up, and otherwise down.
 */
#include "playback/end_of_track_rule.h"

#include <gtest/gtest.h>

namespace corvan {
namespace {

TEST(EndOfTrackRules, FirstRuleThatAppliesWins)
{
    using R = EndOfTrackRule;
    const struct {
        bool repeat, turnOff, shuffle, up;
        const char* label4;
        const char* label2;
        R rule;
    } rows[] = {
        {false, false, false, false, "2", "3", R::GoDown},
        {false, false, false, false, "Label4", "Label2", R::GoDown},
        {false, false, false, false, "3", "3", R::WrapToFirst},
        {false, false, false, true, "2", "3", R::GoUp},
        {false, false, false, true, "3", "3", R::WrapToFirst},  // the wrap before going up
        {false, false, true, false, "3", "3", R::Shuffle},
        {false, false, true, true, "2", "3", R::Shuffle},
        {false, true, false, false, "3", "3", R::TurnOff},
        {false, true, true, false, "2", "3", R::TurnOff},
        {true, true, false, false, "2", "3", R::RepeatSong},  // repeats for ever, never ends
        {true, true, true, true, "3", "3", R::RepeatSong},
        {false, false, false, false, "03", "3", R::GoDown},  // compared as text
    };
    // The labels are compared as text, so "03" and "3" differ and the last row goes down instead
    // of wrapping.
    for (const auto& r : rows) {
        const EndOfTrackState s{
            r.repeat, r.turnOff, r.shuffle, r.up, QString::fromLatin1(r.label4), QString::fromLatin1(r.label2)};
        EXPECT_EQ(ChooseEndOfTrackRule(s), r.rule)
            << r.repeat << r.turnOff << r.shuffle << r.up << " " << r.label4 << "/" << r.label2;
    }
}

}  // namespace
}  // namespace corvan
