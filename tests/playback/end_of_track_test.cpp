/*
 * Drives what the window does when the playing file ends (the fake engine's finish) and when the
 * engine asks ahead for the next file to join without a gap (askNext, then join). By the test
 * names, Check1 to Check4 stand for repeat, turn off, shuffle and up. Label4 shows the 1-based
 * position of what plays, and a double-click start sets Label2 to the queue length, and these two
 * being equal arms the wrap. Results are read from the FileName calls the fake records, from the
 * Display labels and from the harness's exit count.
 */
#include "playback/end_of_track.h"
#include "playback/transport.h"
#include "queue_fixture.h"

#include <QTest>

namespace corvan::test {
namespace {

const QStringList kABC{u"a.mp3"_qs, u"b.mp3"_qs, u"c.mp3"_qs};

class EndOfTrackTest : public ::testing::Test {
protected:
    // Ends the playing file `times` times and returns what was opened.
    QStringList Finish(Queue& q, int times = 1)
    {
        // The record is cleared first, so only files opened by these ends are counted. Each path
        // loses the folder prefix and its slash, so a bare folder open shows as "".
        q.h.engine.calls.clear();
        for (int i = 0; i < times; ++i)
            q.h.engine.finish();
        QStringList opened;
        for (const QString& path : q.h.engine.callsOf(u"FileName"_qs))
            opened << path.mid(q.dir.path().size() + 1);
        return opened;
    }
};

// After a start at entry 0, five ends open b, c, a (the wrap), b, c. File1's selection follows to
// index 2.
TEST_F(EndOfTrackTest, AfterADoubleClickTheQueuePlaysRoundForEver)
{
    Queue q(kABC);
    q.StartedByDoubleClick(0);
    EXPECT_EQ(Finish(q, 5), (QStringList{u"b.mp3"_qs, u"c.mp3"_qs, u"a.mp3"_qs, u"b.mp3"_qs, u"c.mp3"_qs}));
    EXPECT_EQ(q.Now(), (Display{u"c.mp3"_qs, u"3"_qs, u"3"_qs, u"Playing 1"_qs, u"Total 3"_qs, 2}))
        << "Playing, Total and Label2 stay as the start left them";
}

TEST_F(EndOfTrackTest, RulesFromWhereTheSelectionStands)
{
    // Each case builds a fresh Queue. A selection set after the start stands for the person moving
    // it while the file plays, and the rule works from that selection, not from the entry that is
    // playing.
    const struct {
        const char* name;
        QStringList names;
        int started;   // entry started by a double-click, which arms the wrap; -1 for none
        int selected;  // File1's selection when the file ends
        QCheckBox* Form2Controls::*option;
        QStringList opened;  // "" is the bare folder
        QString label4;      // afterwards
    } cases[] = {
        {"moved by the user meanwhile", kABC, 0, 1, nullptr, {u"c.mp3"_qs}, u"3"_qs},
        {"shuffle skips one, Label4 kept",
         {u"a.mp3"_qs, u"b.mp3"_qs, u"c.mp3"_qs, u"d.mp3"_qs},
         0,
         0,
         &Form2Controls::Check3,
         {u"c.mp3"_qs},
         u"1"_qs},
        {"shuffle at the second-to-last entry repeats it", kABC, 1, 1, &Form2Controls::Check3, {u"b.mp3"_qs}, u"2"_qs},
        {"shuffle at the last entry repeats it, wrap or not",
         kABC,
         2,
         2,
         &Form2Controls::Check3,
         {u"c.mp3"_qs},
         u"3"_qs},
        {"up goes to the entry before", kABC, -1, 2, &Form2Controls::Check4, {u"b.mp3"_qs}, u"2"_qs},
        {"up yields to the wrap at the last entry", kABC, 2, 2, &Form2Controls::Check4, {u"a.mp3"_qs}, u"1"_qs},
        {"up stops at the first entry", kABC, -1, 0, &Form2Controls::Check4, {}, u"Label4"_qs},
        {"up with nothing selected starts nothing", kABC, -1, -1, &Form2Controls::Check4, {}, u"Label4"_qs},
        {"repeat the selected entry", kABC, 1, 1, &Form2Controls::Check1, {u"b.mp3"_qs}, u"2"_qs},
        {"repeat with nothing selected opens the bare folder",
         kABC,
         -1,
         -1,
         &Form2Controls::Check1,
         {u""_qs},
         u"Label4"_qs},
        {"nothing selected starts the first", kABC, -1, -1, nullptr, {u"a.mp3"_qs}, u"1"_qs},
        {"without a double-click the last entry repeats", kABC, -1, 2, nullptr, {u"c.mp3"_qs}, u"3"_qs},
        {"empty queue opens the bare folder", {}, -1, -1, nullptr, {u""_qs}, u"0"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue q(c.names);
        if (c.started >= 0)
            q.StartedByDoubleClick(c.started);
        // An index of -1 leaves nothing selected. In that case going down starts the first entry,
        // up starts nothing and repeat opens the bare folder.
        q.h.c().File1->SetListIndex(c.selected);
        if (c.option)
            (q.h.c().*c.option)->setChecked(true);
        EXPECT_EQ(Finish(q), c.opened);
        EXPECT_EQ(q.h.c().Label4->text(), c.label4);
        // None of these rules ends the program.
        EXPECT_EQ(q.h.exits, 0);
    }
}

// The dialog's file lies outside the queue folder. Repeat opens the queue's selected entry, b, and
// not the file that was playing.
TEST_F(EndOfTrackTest, RepeatStartsTheQueueEntryNotTheFileFromTheDialog)
{
    Queue q(kABC);
    q.StartedByDoubleClick(1);
    q.h.c().Check1->setChecked(true);
    const QString outside = q.dir.path() + u"/elsewhere/other.mp3"_qs;
    q.h.openAnswers << outside;
    q.h.c().Command16->click();
    ASSERT_EQ(q.h.engine.fileName, outside);
    EXPECT_EQ(Finish(q), QStringList{u"b.mp3"_qs});
}

// With turn off and shuffle both set, the end opens nothing, counts one exit and never emits
// Unloading. With repeat also on, repeat wins: entry 0, a, opens at each of three ends and the
// program never exits.
TEST_F(EndOfTrackTest, TurnOffEndsTheProgramAtOnceUnlessRepeatIsOn)
{
    {
        Queue q(kABC);
        q.StartedByDoubleClick(0);
        q.h.c().Check2->setChecked(true);
        q.h.c().Check3->setChecked(true);
        bool unloaded = false;
        QObject::connect(q.h.form.get(), &Form2::Unloading, [&] { unloaded = true; });
        EXPECT_TRUE(Finish(q).isEmpty());
        EXPECT_EQ(q.h.exits, 1);
        EXPECT_FALSE(unloaded) << "the unload handling is skipped";
    }
    {
        Queue q(kABC);
        q.StartedByDoubleClick(0);
        q.h.c().Check1->setChecked(true);
        q.h.c().Check2->setChecked(true);
        EXPECT_EQ(Finish(q, 3), (QStringList{u"a.mp3"_qs, u"a.mp3"_qs, u"a.mp3"_qs}));
        EXPECT_EQ(q.h.exits, 0);
    }
}

// Every box is partly checked and counts as unchecked, so the plain down rule opens b.
TEST_F(EndOfTrackTest, AGreyedBoxCountsAsOff)
{
    Queue q(kABC);
    q.StartedByDoubleClick(0);
    for (QCheckBox* box : {q.h.c().Check1, q.h.c().Check2, q.h.c().Check3, q.h.c().Check4})
        box->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(Finish(q), QStringList{u"b.mp3"_qs});
    EXPECT_EQ(q.h.exits, 0);
}

// Files handed to the player from outside fill the playlist box as the
// opened list: while what plays came from it, the same rules and the
// transport move through it; a start from the queue ends it.
TEST_F(EndOfTrackTest, TheOpenedListIsMovedThroughByTheSameRules)
{
    // The opened list is filled through List1 and started through the transport. The engine record
    // is cleared so that only later opens are counted.
    const auto open = [](Queue& q, int start) {
        QList<FilePath> entries;
        for (const QString& name : {u"1.ogg"_qs, u"2.flac"_qs, u"3.opus"_qs, u"4.m4a"_qs})
            entries << FilePath::FromText(q.Path(name));
        q.h.c().List1->ReplaceEntries(entries);
        q.h.form->Commands().transport->StartFromOpenedList(start);
        q.h.engine.calls.clear();
    };
    {
        SCOPED_TRACE("down, and round from the last entry");
        Queue q(kABC);
        open(q, 0);
        EXPECT_EQ(Finish(q, 5), (QStringList{u"2.flac"_qs, u"3.opus"_qs, u"4.m4a"_qs, u"1.ogg"_qs, u"2.flac"_qs}));
        // The opened list goes round without a double-click: five ends from 1.ogg go 2, 3, 4, 1,
        // 2. Label2 shows the list length of 4, File1 has no selection and List1's row follows to
        // 1.
        EXPECT_EQ(q.Now(), (Display{u"2.flac"_qs, u"2"_qs, u"4"_qs, u"Playing 1"_qs, u"Total 4"_qs, -1}));
        EXPECT_EQ(q.h.c().List1->currentRow(), 1);
    }
    const struct {
        const char* name;
        int start;
        QCheckBox* Form2Controls::*option;
        QString opened;
    } rules[] = {
        {"repeat", 1, &Form2Controls::Check1, u"2.flac"_qs},
        {"shuffle skips one", 0, &Form2Controls::Check3, u"3.opus"_qs},
        {"up", 2, &Form2Controls::Check4, u"2.flac"_qs},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.name);
        Queue q(kABC);
        open(q, r.start);
        (q.h.c().*r.option)->setChecked(true);
        // askNext, asked before the end, names the same file that the end then opens.
        EXPECT_EQ(q.h.engine.askNext(), FilePath::FromText(q.Path(r.opened))) << "published ahead";
        EXPECT_EQ(Finish(q), QStringList{r.opened});
    }
    {
        SCOPED_TRACE("turn off");
        Queue q(kABC);
        open(q, 0);
        q.h.c().Check2->setChecked(true);
        // The fake's finish is called directly because nothing is expected to open.
        q.h.engine.finish();
        EXPECT_EQ(q.h.exits, 1);
    }
    {
        SCOPED_TRACE("next and previous");
        Queue q(kABC);
        open(q, 1);
        q.h.c().Command11->click();
        q.h.c().Command11->click();
        q.h.c().Command12->click();
        // Starting at 2.flac, Command11 twice moves to 3.opus and then 4.m4a, and Command12 moves
        // back to 3.opus.
        EXPECT_EQ(q.h.engine.callsOf(u"FileName"_qs),
                  (QStringList{q.Path(u"3.opus"_qs), q.Path(u"4.m4a"_qs), q.Path(u"3.opus"_qs)}));
        EXPECT_EQ(q.Now().Label1, u"3.opus"_qs);
    }
    {
        SCOPED_TRACE("a start from the queue ends it");
        Queue q(kABC);
        open(q, 0);
        q.StartedByDoubleClick(0);
        // The double-click start makes the queue active again, so the next end goes to b.mp3 and
        // Total shows the queue's 3.
        EXPECT_EQ(Finish(q), QStringList{u"b.mp3"_qs});
        EXPECT_EQ(q.Now().Total, u"Total 3"_qs);
    }
}

}  // namespace
}  // namespace corvan::test

namespace corvan::test {
namespace {

// Files follow one another without a gap: the next is chosen shortly before
// the end, and the window's steps follow when it is heard.
class GaplessTest : public ::testing::Test {
protected:
    QString Name(const std::optional<FilePath>& path) const { return path ? path->Name().Text() : u"<none>"_qs; }
};

TEST_F(GaplessTest, TheRulesChooseTheNextFileAndTheWindowFollowsItWhenItIsHeard)
{
    Queue q(kABC);
    q.StartedByDoubleClick(0);
    const std::optional<FilePath> next = q.h.engine.askNext();
    EXPECT_EQ(Name(next), u"b.mp3"_qs);
    EXPECT_EQ(q.Now().Label1, u"a.mp3"_qs) << "nothing shows before it is heard";
    EXPECT_EQ(q.Now().selected, 0);

    // Joining makes b heard. The display and selection move to it with no new FileName call, since
    // the engine already holds the file.
    q.h.engine.join(*next);
    EXPECT_EQ(q.Now(), (Display{u"b.mp3"_qs, u"2"_qs, u"3"_qs, u"Playing 1"_qs, u"Total 3"_qs, 1}));
    EXPECT_TRUE(q.h.engine.callsOf(u"FileName"_qs).isEmpty()) << "the joined file is not opened again";

    // Round the queue, as at ordinary ends: the wrap, then up, shuffle and
    // repeat each choose as their rules say.
    q.h.engine.join(*q.h.engine.askNext());
    // The third join goes from c to a by the wrap, and Label4 goes back to 1. From a, repeat names
    // a, and shuffle skips one entry to name c.
    q.h.engine.join(*q.h.engine.askNext());
    EXPECT_EQ(q.Now().Label1, u"a.mp3"_qs);
    EXPECT_EQ(q.Now().Label4, u"1"_qs);
    q.h.c().Check1->setChecked(true);
    EXPECT_EQ(Name(q.h.engine.askNext()), u"a.mp3"_qs) << "repeat";
    q.h.c().Check1->setChecked(false);
    q.h.c().Check3->setChecked(true);
    EXPECT_EQ(Name(q.h.engine.askNext()), u"c.mp3"_qs) << "shuffle skips one";
    EXPECT_TRUE(q.h.engine.callsOf(u"FileName"_qs).isEmpty());
}

TEST_F(GaplessTest, TurnOffQueuesNothingAndEndsAtTheEnd)
{
    Queue q(kABC);
    q.StartedByDoubleClick(0);
    q.h.c().Check2->setChecked(true);
    // Turn off gives no next file, so the end of the file is the real end and counts one exit.
    EXPECT_FALSE(q.h.engine.askNext());
    q.h.engine.finish();
    EXPECT_EQ(q.h.exits, 1);
}

TEST_F(GaplessTest, AWindowChangedBeforeTheJoinChoosesAfresh)
{
    Queue q(kABC);
    q.StartedByDoubleClick(0);
    const std::optional<FilePath> next = q.h.engine.askNext();
    ASSERT_EQ(Name(next), u"b.mp3"_qs);
    // The person moves the selection during the last second of a.mp3.
    q.h.c().File1->SetListIndex(1);
    // At the join the rule is worked out again from the new selection, 1, which gives c rather
    // than the b already queued, so c is opened by name and selected.
    q.h.engine.join(*next);
    EXPECT_EQ(q.h.engine.callsOf(u"FileName"_qs), QStringList{q.Path(u"c.mp3"_qs)})
        << "the rule's choice from the new selection starts";
    EXPECT_EQ(q.Now().Label1, u"c.mp3"_qs);
    EXPECT_EQ(q.Now().selected, 2);

    // A change that leaves the rule's choice as it was does not interrupt
    // the file already playing.
    q.h.engine.calls.clear();
    const std::optional<FilePath> again = q.h.engine.askNext();
    q.h.c().Check4->setChecked(true);
    // At c (the last entry, wrap armed) askNext named a. Turning up on before the join still gives
    // a, because the wrap comes before up, so the joined file plays on without being opened again.
    q.h.engine.join(*again);
    EXPECT_TRUE(q.h.engine.callsOf(u"FileName"_qs).isEmpty()) << "the wrap applies before going up";
    EXPECT_EQ(q.Now().Label1, u"a.mp3"_qs);
    EXPECT_EQ(q.Now().Label4, u"1"_qs);
}

}  // namespace
}  // namespace corvan::test
