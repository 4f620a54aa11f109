/*
 * Tests for the playlist commands, run through a whole shown window: media search, loading and
 * saving lists through dialogs, mouse and key handling in the playlist, and the progress throttle.
 * PlaylistWindow builds on Form2Harness, shows the form and sets Label1 to "before" so a test can
 * tell whether any progress text replaced it. Searches end asynchronously, so every search goes
 * through Searched, which waits for PlaylistCommands::Searched. Tests set openAnswers or
 * saveAnswers before triggering a menu action, and then read back the recorded dialogs and
 * messages.
 */
#include "form2_harness.h"
#include "playlist/playlist_commands.h"
#include "playlist/progress_throttle.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

// Lets gtest print a QString in a failed comparison as quoted UTF-8 text, not as raw bytes.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace corvan::test {
namespace {

using namespace Qt::StringLiterals;

// Reads each row's text through Line(i) in row order; an empty list gives an empty QStringList,
// which the tests compare whole.
QStringList Lines(const PlaylistBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->Line(i);
    return out;
}

// Makes any missing parent folders first, then an empty file; a failed ASSERT_TRUE here leaves
// only Touch, not the calling test, so the test goes on and fails at its own checks.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Returns the marker "<unreadable>" for a file that cannot be opened, so a missing file never
// compares equal to an empty one.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct PlaylistWindow : Form2Harness {
    // Showing the form lets the visibility checks mean something, and "before" in Label1 is the
    // sign that no progress text has been shown yet.
    PlaylistWindow()
    {
        form->show();
        c().Label1->setText(u"before"_s);
    }
    // Sets the folder and pattern, then presses the Find Media button and blocks until the search
    // ends.
    void Find(const QString& folder, const QString& pattern)
    {
        c().Dir1->SetPath(P(folder));
        c().Combo1->setEditText(pattern);
        Searched([&] { c().Command21->click(); });
    }
    // Runs `start`, which starts a search, and waits for its end.
    template <typename Start>
    void Searched(Start start)
    {
        // The spy is attached before start() runs; wait() then spins the event loop for up to 5000
        // ms until the end is signalled, or the test fails.
        QSignalSpy searched(form->Commands().playlist, &PlaylistCommands::Searched);
        start();
        ASSERT_TRUE(searched.wait(5000)) << "the search did not end";
    }
    // Replaces every entry at once; each line is turned into a FilePath from its text.
    void SetLines(const QStringList& lines)
    {
        QList<FilePath> entries;
        for (const QString& line : lines)
            entries.append(FilePath::FromText(line));
        c().List1->ReplaceEntries(entries);
    }
    // Gives the centre of a row's rectangle, which the tests use as the click point on the list's
    // viewport.
    QPoint LineCentre(int row) { return c().List1->LineRect(row).center(); }
};

TEST(FindMedia, FillsThePlaylistWithWhatItFinds)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // Files are made in b before a, and with mixed case, so the expected result shows sorting by
    // path and a pattern that ignores case; skip.wav is left out.
    Touch(root + u"/b/two.MP3"_s);
    Touch(root + u"/a/one.mp3"_s);
    Touch(root + u"/a/skip.wav"_s);
    PlaylistWindow h;
    h.SetLines({u"old"_s});

    h.Find(root, u"*.MP3"_s);

    EXPECT_EQ(Lines(h.c().List1), (QStringList{root + u"/a/one.mp3"_s, root + u"/b/two.MP3"_s}));
    // Label2 gets the count of files found, and Label1 ends up cleared once the search finishes.
    EXPECT_EQ(h.c().Label2->text(), u"2"_s);
    EXPECT_EQ(h.c().Label1->text(), u""_s);
    EXPECT_TRUE(h.messages.isEmpty());

    // A second search replaces the first whole; finding nothing leaves one line.
    h.Find(root, u"*.none"_s);
    EXPECT_EQ(Lines(h.c().List1), QStringList{u"No matching files found"_s});
    EXPECT_EQ(h.c().Label2->text(), u"0"_s);
    // An empty pattern gives the same single placeholder line as a pattern that matches nothing.
    h.Find(root, QString());
    EXPECT_EQ(Lines(h.c().List1), QStringList{u"No matching files found"_s});
    EXPECT_EQ(h.c().Label1->text(), u""_s);
    EXPECT_TRUE(h.messages.isEmpty());
}

TEST(FindMedia, FailuresShowTheirMessage)
{
    QTemporaryDir tmp;
    PlaylistWindow h;
    const QString gone = tmp.filePath(u"gone"_s);
    // The folder exists when it is chosen and is removed afterwards, so the search starts on a
    // path that is no longer there.
    QDir().mkpath(gone);
    h.c().Dir1->SetPath(P(gone));
    QDir(gone).removeRecursively();
    h.SetLines({u"old"_s});
    h.c().Combo1->setEditText(u"*.MP3"_s);
    h.Searched([&] { h.c().Command21->click(); });

    // A failure puts a negative code in Label2 and one message as "title|text"; the list still
    // gets its placeholder line.
    EXPECT_EQ(h.c().Label2->text(), u"-1"_s);
    EXPECT_EQ(h.messages, QStringList{u"QZFileFind|Invalid Path!"_s});
    EXPECT_EQ(Lines(h.c().List1), QStringList{u"No matching files found"_s});
    EXPECT_EQ(h.c().Label1->text(), u"before"_s) << "no progress had been shown";

    h.messages.clear();
    // A slash inside the pattern fails later, after progress has begun, so the last progress text
    // stays in Label1.
    h.Find(tmp.path(), u"x/*.mp3"_s);
    EXPECT_EQ(h.c().Label2->text(), u"-52"_s);
    EXPECT_EQ(h.messages, QStringList{u"QZFileFind|Bad file name or number"_s});
    EXPECT_EQ(h.c().Label1->text(), u"Checking "_s + tmp.path() + u"/"_s) << "the last progress stays";
}

TEST(FindMedia, PlusKeyInThePlaylistSearchesToo)
{
    QTemporaryDir tmp;
    Touch(tmp.filePath(u"x.mp3"_s));
    PlaylistWindow h;
    h.c().Dir1->SetPath(P(tmp.path()));
    h.c().Combo1->setEditText(u"*.mp3"_s);
    // The search reads the pattern box even when it is hidden, so setEditText above is enough.
    ASSERT_FALSE(h.c().Combo1->isVisible()) << "the search runs on the hidden pattern box";

    // Minus empties the list down to its prompt line, and Plus then starts the same search as the
    // button.
    QTest::keyClick(h.c().List1, Qt::Key_Minus);
    EXPECT_EQ(Lines(h.c().List1), QStringList{u"Search For Media"_s});
    h.Searched([&] { QTest::keyClick(h.c().List1, Qt::Key_Plus); });
    EXPECT_EQ(Lines(h.c().List1), QStringList{tmp.filePath(u"x.mp3"_s)});
}

TEST(PlaylistFiles, LoadShowsThePlaylistFirstAndReplacesIt)
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"list.sic"_s);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines hold a comma and leading blanks, and two of them are the same, to show they load
    // exactly as written and with duplicates kept.
    f.write("/m/a, b.mp3\r\n same\r\n same\r\n");
    f.close();

    PlaylistWindow h;
    bool listShownAtDialog = false;
    bool fileHiddenAtDialog = false;
    // The dialog hook records the title, filter and folder, and notes whether the playlist was
    // already shown and the file list hidden when the dialog opened; an empty answer queue means
    // Cancel.
    h.form->Desk().openFileName = [&](const QString& title, const QString& filter, const QString& dir) {
        h.dialogs << QStringList{u"open"_s, title, filter, dir}.join(u'|');
        listShownAtDialog = h.c().List1->isVisible();
        fileHiddenAtDialog = h.c().File1->isHidden();
        return h.openAnswers.isEmpty() ? QString() : h.openAnswers.takeFirst();
    };
    // Two answers for two loads: the second load replaces the first instead of appending, so the
    // list ends with three lines, not six.
    h.openAnswers = QStringList{name, name};
    h.m().mnupopuploadlist->trigger();
    h.m().mnupopuploadlist->trigger();

    EXPECT_TRUE(listShownAtDialog);
    EXPECT_TRUE(fileHiddenAtDialog);
    EXPECT_EQ(h.dialogs.first(), u"open|Load Mp3 PlayList|"_s + PlaylistCommands::LoadFilter() + u"|"_s + HomeFolder());
    // The dialog's starting folder exists on disk once a dialog has been shown.
    EXPECT_TRUE(QFileInfo(HomeFolder()).isDir());
    EXPECT_EQ(Lines(h.c().List1), (QStringList{u"/m/a, b.mp3"_s, u" same"_s, u" same"_s}));

    // Cancelled: the playlist is visible and empty, and nothing is said.
    h.m().mnupopuploadlist->trigger();
    EXPECT_TRUE(h.c().List1->isVisible());
    EXPECT_EQ(h.c().List1->count(), 0);
    EXPECT_TRUE(h.messages.isEmpty());
}

TEST(PlaylistFiles, SaveWritesEveryLine)
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"out.sic"_s);
    PlaylistWindow h;
    // Empty lines and the placeholder text are saved like any other line, each ending in CR LF.
    h.SetLines({u"/m/one.mp3"_s, u""_s, u"No matching files found"_s});
    h.saveAnswers = QStringList{name};
    h.m().mnupopupsavelist->trigger();
    EXPECT_EQ(h.dialogs,
              QStringList{u"save|Save Mp3 PlayList|"_s + PlaylistCommands::SaveFilter() + u"|"_s + HomeFolder()});
    EXPECT_EQ(ReadAll(name), "/m/one.mp3\r\n\r\nNo matching files found\r\n");

    // Cancelled: nothing is written anywhere, the playlist stays.
    h.m().mnupopupsavelist->trigger();
    EXPECT_EQ(h.c().List1->count(), 3);
    // Only out.sic is in the folder, so a cancelled save leaves no stray or temporary file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.sic"_s});
    EXPECT_TRUE(h.messages.isEmpty());
}

// Writes past `bytes` fail with EFBIG, as on a full disk, for root too.
struct FileSizeLimit {
    // SIGXFSZ is ignored so that going over the limit makes write fail instead of ending the
    // process; only the soft limit is lowered, so the destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is read first so the destructor can put it back exactly.
        getrlimit(RLIMIT_FSIZE, &before);
        previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal handler, so the signal is still ignored while the
    // larger limit is set.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    }
    rlimit before{};
    void (*previousSignal)(int) = nullptr;
};

TEST(PlaylistFiles, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"out.sic"_s);
    PlaylistWindow h;
    h.SetLines({u"/m/old.mp3"_s});
    h.saveAnswers = QStringList{name};
    h.m().mnupopupsavelist->trigger();
    // The first save writes the old contents that the failing save must leave unchanged.
    ASSERT_EQ(ReadAll(name), "/m/old.mp3\r\n");

    QStringList many;
    // Each line is about 60 bytes plus CR LF, so 200 of them come to roughly 12 KB, well past the
    // 4096-byte limit.
    for (int i = 0; i < 200; ++i)
        many << u"/music/a rather long folder name/and a long file name %1.mp3"_s.arg(i);
    h.SetLines(many);
    h.saveAnswers = QStringList{name};
    {
        // The limit lasts only for this block, so the checks below can read files without it.
        const FileSizeLimit full(4096);
        h.m().mnupopupsavelist->trigger();
    }
    ASSERT_EQ(h.messages.size(), 1);
    EXPECT_TRUE(h.messages.front().startsWith(u"Save Mp3 PlayList|The playlist was not saved to \""_s + name))
        << h.messages.front().toStdString();
    // The old contents survive and no partly written file is left beside them.
    EXPECT_EQ(ReadAll(name), "/m/old.mp3\r\n") << "the old list is intact";
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.sic"_s})
        << "no part-written file is left beside it";

    // A folder that is not there.
    h.messages.clear();
    h.saveAnswers = QStringList{tmp.filePath(u"gone/out.sic"_s)};
    h.m().mnupopupsavelist->trigger();
    EXPECT_EQ(h.messages.size(), 1);

    // A named pipe, as the dialog hands it on once the person said to
    // replace it: refused, and still a pipe.
    h.messages.clear();
    const QString pipe = tmp.filePath(u"pipe.sic"_s);
    // mkfifo makes a named pipe with mode 0644 and returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    h.saveAnswers = QStringList{pipe};
    h.m().mnupopupsavelist->trigger();
    EXPECT_EQ(h.messages.size(), 1);
    // The pipe must still exist and still not be a regular file after the refused save.
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile()) << "the pipe was replaced";
}

TEST(PlaylistFiles, AListThatCannotBeReadSaysSo)
{
    QTemporaryDir tmp;
    PlaylistWindow h;
    // A missing file and a folder are answered in turn; each gives its own message and leaves the
    // list empty.
    h.openAnswers = QStringList{tmp.filePath(u"missing.sic"_s), tmp.path()};
    h.m().mnupopuploadlist->trigger();
    h.m().mnupopuploadlist->trigger();
    ASSERT_EQ(h.messages.size(), 2);
    EXPECT_TRUE(h.messages[0].startsWith(u"Load Mp3 PlayList|The playlist \""_s + tmp.filePath(u"missing.sic"_s)))
        << h.messages[0].toStdString();
    EXPECT_TRUE(h.messages[1].contains(tmp.path())) << "a folder is no list";
    EXPECT_EQ(h.c().List1->count(), 0);
}

TEST(PlaylistClicks, SelectingALineCopiesItIntoTheSearchBox)
{
    PlaylistWindow h;
    // The list is shown explicitly because the window starts with it hidden, and mouse clicks need
    // a visible viewport.
    h.c().List1->show();
    h.SetLines({u"/m/one.mp3"_s, u"/m/two.mp3"_s});
    h.c().Text1->setText(u"typed"_s);

    QTest::mouseClick(h.c().List1->viewport(), Qt::LeftButton, {}, h.LineCentre(1));
    EXPECT_EQ(h.c().Text1->text(), u"/m/two.mp3"_s);
    // Moving the selection with the arrow key copies the new line, just as a click does.
    QTest::keyClick(h.c().List1, Qt::Key_Up);
    EXPECT_EQ(h.c().Text1->text(), u"/m/one.mp3"_s);

    // Refilling the list is not a click: the search box keeps its text.
    h.c().Text1->setText(u"typed"_s);
    // With no open answer queued the load is cancelled, yet the list is still refilled, and the
    // search box keeps its text.
    h.m().mnupopuploadlist->trigger();
    EXPECT_EQ(h.c().Text1->text(), u"typed"_s);
}

TEST(PlaylistClicks, DoubleClickPlaysTheLineInTheListLayout)
{
    PlaylistWindow h;
    h.c().List1->show();
    h.SetLines({u"/m/one.mp3"_s, u"/m/two, three.mp3"_s});
    // The height is taken before the clicks so the check below only tests the position and width
    // the list is given.
    const int height = h.c().List1->height();

    QTest::mouseClick(h.c().List1->viewport(), Qt::LeftButton, {}, h.LineCentre(1));
    QTest::mouseDClick(h.c().List1->viewport(), Qt::LeftButton, {}, h.LineCentre(1));

    EXPECT_EQ(h.c().Text1->text(), u"/m/two, three.mp3"_s);
    // The whole line, comma included, goes to the engine as a single file name.
    EXPECT_EQ(h.engine.callsOf(u"FileName"_s), QStringList{u"/m/two, three.mp3"_s});
    EXPECT_FALSE(h.c().Drive1->isVisible());
    EXPECT_FALSE(h.c().Dir1->isVisible());
    EXPECT_TRUE(h.c().List1->isVisible());
    // The list keeps a fixed x, y and width in the list layout; only its height is carried over.
    EXPECT_EQ(h.c().List1->geometry(), QRect(25, 60, 355, height));
}

TEST(PlaylistClicks, RightPressOpensThePopupMenuAndKeepsTheSelection)
{
    PlaylistWindow h;
    h.c().List1->show();
    h.SetLines({u"/m/one.mp3"_s, u"/m/two.mp3"_s});
    h.c().List1->setCurrentRow(0);

    // A right press on row 1 opens the popup menu without moving the current row away from 0.
    QTest::mousePress(h.c().List1->viewport(), Qt::RightButton, {}, h.LineCentre(1));

    EXPECT_TRUE(h.m().mnupopup->isVisible());
    EXPECT_EQ(h.c().List1->currentRow(), 0);
    h.m().mnupopup->hide();
}

TEST(PlaylistClicks, OnlyTheStartOfAVeryLongLineIsLaidOut)
{
    // Laying out all of a 10 MB line froze the window for many seconds.
    PlaylistWindow h;
    h.c().List1->show();
    h.SetLines({QString(10'000'000, u'x'), u"/m/a.mp3"_s});
    h.c().List1->repaint();
    // The row's laid-out width stays far below what ten million characters would need.
    EXPECT_LT(h.c().List1->LineRect(0).width(), 100'000);
    EXPECT_EQ(h.c().List1->Entry(0).Bytes().size(), 10'000'000) << "the entry itself stays whole";
}

TEST(ProgressThrottle, ShowsAtMostOncePerIntervalAndAlwaysTheLast)
{
    qint64 now = 1000;
    QStringList shown;
    // The clock is a lambda over `now`, so the test moves time by hand; 33 is the shortest gap in
    // ms between two shown texts.
    ProgressThrottle p([&](const QString& t) { shown << t; }, 33, [&] { return now; });
    p.Update(u"a"_s);  // the first is shown at once
    p.Update(u"b"_s);
    now += 10;
    // "b" at 1000 and "c" at 1010 come less than 33 ms after "a" was shown, so they are only held
    // back.
    p.Update(u"c"_s);
    now += 23;
    // At 1033 the gap is 33 ms, so "d" is shown; "e" at the same moment is held back, and Finish
    // then shows it as the last text.
    p.Update(u"d"_s);  // 33 ms after "a"
    p.Update(u"e"_s);
    p.Finish();
    EXPECT_EQ(shown, (QStringList{u"a"_s, u"d"_s, u"e"_s}));
    // A second Finish has nothing held back, so it shows nothing.
    p.Finish();
    EXPECT_EQ(shown.size(), 3) << "nothing new to show";
}

}  // namespace
}  // namespace corvan::test
