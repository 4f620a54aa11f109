/*
 * Checks how File1 lists a folder and what a start from it does: which files it shows and in what
 * order, what a double-click opens and fills in on the display, how tags that arrive late fill the
 * Text1 line, and what single clicks do. Entries are clicked with real mouse events on the list's
 * viewport, so the window is shown before clicking.
 */
#include "form2_harness.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace corvan::test {
namespace {

// A single click comes before the double-click, as from a real mouse, so the entry is selected
// when the double-click arrives.
void DoubleClickEntry(Form2Harness& h, int index)
{
    QListWidget* list = h.c().File1;
    const QRect r = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Only the media extensions here are listed (wav, mp3, mid, wma and wmv, in any case). The .txt,
// the .bak and the dot-hidden file are left out, and the order ignores case, so A.wav comes before
// b.MP3.
TEST(TrackStart, FileListShowsMediaFilesSortedWithoutRegardToCase)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"b.MP3"_qs, u"A.wav"_qs, u"c.txt"_qs, u".hidden.mp3"_qs, u"d.Mid"_qs, u"e.wma"_qs,
                              u"f.wmv"_qs, u"g.mp3.bak"_qs});
    QStringList shown;
    for (int i = 0; i < h.c().File1->ListCount(); ++i)
        shown << h.c().File1->Entry(i);
    EXPECT_EQ(shown, (QStringList{u"A.wav"_qs, u"b.MP3"_qs, u"d.Mid"_qs, u"e.wma"_qs, u"f.wmv"_qs}));
}

TEST(TrackStart, DoubleClickStartsTheEntryAndFillsTheDisplayInOrder)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"one.mp3"_qs, u"two.mp3"_qs, u"three.mp3"_qs});
    h.engine.title = u"My Song"_qs;
    h.engine.author = u"Author"_qs;
    h.form->show();

    DoubleClickEntry(h, 2);  // sorted: one, three, two

    EXPECT_EQ(h.engine.callsOf(u"FileName"_qs), QStringList{dir.path() + u"/two.mp3"_qs});
    // Only the FileName call is recorded; there is no separate Play call.
    EXPECT_TRUE(h.engine.callsOf(u"Play"_qs).isEmpty()) << "writing the file name starts it";
    EXPECT_EQ(h.c().Label1->text(), u"two.mp3"_qs);
    EXPECT_EQ(h.c().Label4->text(), u"3"_qs);
    EXPECT_EQ(h.c().Total->text(), u"Total 3"_qs);
    EXPECT_EQ(h.c().Label2->text(), u"3"_qs);
    // Label4, Label2 and Playing all follow the started entry, 3, and its list of 3. The tag line
    // puts two spaces around each value.
    EXPECT_EQ(h.c().Playing->text(), u"Playing 3"_qs);
    EXPECT_EQ(h.c().Text1->text(), u"Title  My Song  Author  Author"_qs);

    // the list layout follows
    EXPECT_FALSE(h.c().Drive1->isVisible());
    EXPECT_FALSE(h.c().Dir1->isVisible());
    // After the start the folder and drive pickers are hidden and the file list takes their room.
    EXPECT_EQ(h.c().File1->geometry(), QRect(25, 60, 355, 288));
}

TEST(TrackStart, TagsNotYetReadGiveTheBareTagsLine)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"a.mp3"_qs});
    h.form->show();
    DoubleClickEntry(h, 0);
    // With no tags yet the line keeps its labels and leaves the value places empty.
    EXPECT_EQ(h.c().Text1->text(), u"Title    Author  "_qs);
}

// The engine reads tags while the file opens; they come after the start.
TEST(TrackStart, TagsThatComeAfterTheStartFillTheBareLine)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"a.mp3"_qs, u"b.mp3"_qs});
    h.form->show();
    DoubleClickEntry(h, 0);
    h.engine.title = u"Song"_qs;
    h.engine.author = u"Singer"_qs;
    Q_EMIT h.engine.TagsChanged();
    EXPECT_EQ(h.c().Text1->text(), u"Title  Song  Author  Singer"_qs);

    // Once the box shows something else, late tags leave it alone: here
    // the person has clicked into it to search.
    DoubleClickEntry(h, 1);
    // Clearing the box stands for the person typing into it, so the next TagsChanged leaves it as
    // it is.
    h.c().Text1->setText(QString());
    Q_EMIT h.engine.TagsChanged();
    EXPECT_EQ(h.c().Text1->text(), QString());

    // Nor do the tags of another file than the one whose line it is.
    h.engine.title.clear();
    h.engine.author.clear();
    DoubleClickEntry(h, 0);
    // The engine now names b while the line was written for a, so b's tags are not shown.
    h.engine.SetFileName(P(dir.path() + u"/b.mp3"_qs));
    h.engine.title = u"Other"_qs;
    Q_EMIT h.engine.TagsChanged();
    EXPECT_EQ(h.c().Text1->text(), u"Title    Author  "_qs);
}

TEST(TrackStart, SameEntryTwiceRestartsIt)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"a.mp3"_qs});
    h.form->show();
    DoubleClickEntry(h, 0);
    DoubleClickEntry(h, 0);
    EXPECT_EQ(h.engine.callsOf(u"FileName"_qs).size(), 2);
}

// Joining "/" with a file name gives a leading "//", which still names that file. The test is
// skipped where the root holds no plain file.
TEST(TrackStart, RootFolderGivesDoubleSlashThatNamesTheSameFile)
{
    Form2Harness h;
    h.c().File1->SetPattern(u"*"_qs);
    ASSERT_TRUE(h.c().File1->SetPath(P(u"/"_qs)));
    if (h.c().File1->ListCount() == 0)
        GTEST_SKIP() << "no plain file at the root";
    h.c().File1->SetListIndex(0);
    const QString joined = h.c().File1->SelectedPath().Text();
    EXPECT_TRUE(joined.startsWith(u"//"_qs));
    EXPECT_TRUE(QFileInfo(joined).isFile());
}

TEST(TrackStart, SingleClickOnlyMovesTheSelection)
{
    QTemporaryDir dir;
    Form2Harness h;
    h.ShowFolder(dir.path(), {u"a.mp3"_qs, u"b.mp3"_qs});
    h.form->show();
    QListWidget* list = h.c().File1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(h.c().File1->ListIndex(), 1);
    EXPECT_TRUE(h.engine.callsOf(u"FileName"_qs).isEmpty());
    // Label4 keeps its default text, which shows that no start happened.
    EXPECT_EQ(h.c().Label4->text(), u"Label4"_qs);
}

}  // namespace
}  // namespace corvan::test
