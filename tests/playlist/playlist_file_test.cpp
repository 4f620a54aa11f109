/*
 * Tests for turning playlist bytes into lines and back, and for loading and saving lists on disk.
 * DecodePlaylist and the piecewise PlaylistReader must split lines the same way, so each case is
 * run through both, including when it is fed one to three bytes at a time. EncodePlaylist ends
 * every line in CR LF; lines are kept as bytes, so a decode, encode, decode round trip gives back
 * the same lines. LoadList and SaveList work on FilePath names and are checked for exact round
 * trips, other players' formats, size and chunk edges, names that cannot be read or written,
 * keeping the file mode, and leaving the old file whole when a save fails.
 */
#include "paths.h"
#include "playlist/playlist_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets gtest print a QString in a failed comparison as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace corvan {
namespace {

using namespace Qt::StringLiterals;

// Returns the marker "<unreadable>" for a file that cannot be opened, so a missing file never
// compares equal to an empty one.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only if the file opened and every byte was written.
bool WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lines as the window shows them.
QStringList Shown(const QList<QByteArray>& lines)
{
    QStringList shown;
    for (const QByteArray& line : lines)
        shown << FilePath::FromBytes(line).Text();
    return shown;
}

// Encodes each line as UTF-8, one byte array per line, in order.
QList<QByteArray> Bytes(const QStringList& lines)
{
    QList<QByteArray> bytes;
    for (const QString& line : lines)
        bytes << line.toUtf8();
    return bytes;
}

QList<FilePath> Entries(const QStringList& lines)
{
    QList<FilePath> entries;
    for (const QString& line : lines)
        entries << FilePath::FromText(line);
    return entries;
}

// Builds a FilePath from text, for names written as plain strings.
FilePath Named(const QString& name)
{
    return FilePath::FromText(name);
}

// Feeds the bytes in slices of `piece`, the last one shorter: 5 bytes with piece 2 go in as 2, 2
// and 1. Finish then hands over a last line that had no line end.
QStringList Fed(QByteArrayView bytes, qsizetype piece)
{
    PlaylistReader reader;
    for (qsizetype i = 0; i < bytes.size(); i += piece)
        reader.Feed(bytes.sliced(i, std::min(piece, bytes.size() - i)));
    reader.Finish();
    return Shown(reader.TakeLines());
}

// U+FFFD is what an unreadable byte shows as; U+FEFF is the byte-order mark.
const QString kReplacement(QChar(0xFFFD));
const QString kMark(QChar(0xFEFF));

// The cases pin the rules: CR LF is one line end, and a lone CR or LF is one too; only a single
// leading UTF-8 mark is dropped; unreadable bytes show as U+FFFD while the stored bytes stay as
// they were.
TEST(PlaylistReader, LineEndsMarksAndUnreadableBytes)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"0 bytes", "", {}},
        {"one empty line", "\r\n", {u""_s}},
        {"CR LF", "a\r\nb\r\n", {u"a"_s, u"b"_s}},
        {"last line without its end", "a\r\nb", {u"a"_s, u"b"_s}},
        {"bare LF", "a\nb\n", {u"a"_s, u"b"_s}},
        {"bare CR", "a\rb\r", {u"a"_s, u"b"_s}},
        {"CR before CR LF", "a\r\r\nb", {u"a"_s, u""_s, u"b"_s}},
        {"LF before CR", "a\n\rb", {u"a"_s, u""_s, u"b"_s}},
        {"empty lines", "\r\n\r\n\n\r", {u""_s, u""_s, u""_s, u""_s}},
        {"text kept as it stands", " a, \"b\" ,c \t\r\n  \r\n", {u" a, \"b\" ,c \t"_s, u"  "_s}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a\r\n",
         {u"a"_s}},
        {"nothing but the mark", "\xEF\xBB\xBF", {}},
        {"mark and an empty line", "\xEF\xBB\xBF\r\n", {u""_s}},
        {"mark later in the file", "x\r\n\xEF\xBB\xBFy", {u"x"_s, kMark + u"y"_s}},
        {"two marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         {kMark + u"a"_s}},
        {"UTF-8", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\r\n", {u"été 日"_s}},
        {"invalid byte", "bad\xFF\r\nnext", {u"bad"_s + kReplacement, u"next"_s}},
        {"sequence cut by the line end",
         "cut\xE2\x82\r\nnext\xE2",
         {u"cut"_s + kReplacement + kReplacement, u"next"_s + kReplacement}},
        {"zero bytes", QByteArray("nul\0byte\r\n", 10), {u"nul"_s + QChar(0) + u"byte"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(DecodePlaylist(c.bytes)), c.lines) << c.what;
        // Pieces of one to three bytes split CR LF pairs and multi-byte characters across Feed
        // calls, and the result must still match DecodePlaylist.
        for (qsizetype piece : {1, 2, 3})
            EXPECT_EQ(Fed(c.bytes, piece), c.lines) << c.what << ", fed " << piece << " at a time";
        // The lines themselves are kept as bytes: written, they come back
        // byte for byte.
        const QList<QByteArray> read = DecodePlaylist(c.bytes);
        EXPECT_EQ(DecodePlaylist(EncodePlaylist(read)), read) << c.what << ", written and read back";
    }
}

TEST(PlaylistWriter, EveryLineEndsInCrLf)
{
    const struct {
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {{}, ""},
        {{u""_s}, "\r\n"},
        {{u"a"_s, u"/m/été.mp3"_s}, "a\r\n/m/\xC3\xA9t\xC3\xA9.mp3\r\n"},
        // the reader takes one mark away, so a line of its own keeps its own
        {{kMark + u"x"_s, kMark}, "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n\xEF\xBB\xBF\r\n"},
    };
    // An empty list encodes to no bytes, and each line, even an empty one, gets its own CR LF.
    for (const auto& c : cases)
        EXPECT_EQ(EncodePlaylist(Bytes(c.lines)), c.bytes) << c.lines.join(u'|').toStdString();
}

TEST(PlaylistFile, SavedLinesLoadBackExactly)
{
    QTemporaryDir tmp;
    const FilePath name = Named(tmp.filePath(u"list.sic"_s));
    const QList<FilePath> lines = Entries({u"/music/a, b.mp3"_s, u" leading blank"_s, u"trailing blank "_s, u""_s,
                                           u"\"quoted\""_s, u"/music/a, b.mp3"_s, u"No matching files found"_s,
                                           u"日本"_s});
    ASSERT_TRUE(SaveList(lines, name));
    // The stale entry shows that LoadList replaces the list rather than appending to it.
    QList<FilePath> back{Named(u"stale"_s)};
    ASSERT_TRUE(LoadList(back, name));
    EXPECT_EQ(back, lines);

    // An empty list saves as a 0-byte file and loads back as an empty list.
    ASSERT_TRUE(SaveList({}, name));
    EXPECT_EQ(QFileInfo(name.Text()).size(), 0);
    ASSERT_TRUE(LoadList(back, name));
    EXPECT_TRUE(back.isEmpty());
}

// Names that are not valid UTF-8 (a Latin-1 é, a lone byte, a cut
// sequence) are written as their bytes and read back as the same bytes.
TEST(PlaylistFile, NamesKeepTheirBytes)
{
    QTemporaryDir tmp;
    const QList<FilePath> names{FilePath::FromBytes("/m/caf\xe9 song.wav"), FilePath::FromBytes("/m/\xff.mp3"),
                                FilePath::FromBytes("/m/cut \xe2\x82.mp3"), Named(u"/m/été.mp3"_s)};
    // The same names go through both the player's own format and M3U8, chosen here by the file's
    // ending.
    for (const char* file : {"list.sic", "list.m3u8"}) {
        const FilePath name = Named(tmp.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(SaveList(names, name)) << file;
        QList<FilePath> back;
        ASSERT_TRUE(LoadList(back, name)) << file;
        EXPECT_EQ(back, names) << file;
    }
    EXPECT_EQ(ReadAll(tmp.filePath(u"list.sic"_s)),
              "/m/caf\xe9 song.wav\r\n/m/\xff.mp3\r\n/m/cut \xe2\x82.mp3\r\n/m/\xc3\xa9t\xc3\xa9.mp3\r\n");
    // M3U8 is UTF-8 throughout: those names go as escaped file URIs.
    EXPECT_EQ(ReadAll(tmp.filePath(u"list.m3u8"_s)),
              "#EXTM3U\nfile:///m/caf%E9%20song.wav\nfile:///m/%FF.mp3\nfile:///m/cut%20%E2%82.mp3\n"
              "/m/\xc3\xa9t\xc3\xa9.mp3\n");
}

// A line end inside a name would split the line, and blanks at its ends
// would be trimmed away: M3U8 writes such a name as a URI, the player's own
// format leaves a name with a line end out.
TEST(PlaylistFile, NamesHoldingLineEnds)
{
    QTemporaryDir tmp;
    const QList<FilePath> names{Named(u"/m/a.mp3"_s), FilePath::FromBytes("/m/two\nlines.mp3"), Named(u"/m/b.mp3"_s),
                                Named(u"/m/ends in a blank "_s)};
    const FilePath m3u8 = Named(tmp.filePath(u"x.m3u8"_s));
    ASSERT_TRUE(SaveList(names, m3u8));
    QList<FilePath> back;
    ASSERT_TRUE(LoadList(back, m3u8));
    EXPECT_EQ(back, names);
    const FilePath sic = Named(tmp.filePath(u"x.sic"_s));
    ASSERT_TRUE(SaveList(names, sic));
    ASSERT_TRUE(LoadList(back, sic));
    // In the player's own format the name with a line end is left out, while the blank at the end
    // of a name is kept.
    EXPECT_EQ(back, (QStringList{u"/m/a.mp3"_s, u"/m/b.mp3"_s, u"/m/ends in a blank "_s}));
}

TEST(PlaylistFile, OtherPlayersPlaylists)
{
    QTemporaryDir tmp;
    const QString here = tmp.path();
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList entries;
    } cases[] = {
        {"plain.m3u", "a.mp3\nsub/b.mp3\n/abs/c.mp3\n", {here + u"/a.mp3"_s, here + u"/sub/b.mp3"_s, u"/abs/c.mp3"_s}},
        {"extended.m3u8",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:123,Artist - Title\r\nfile:///m/x%20y.mp3\r\n\r\n# note\r\n"
         "http://radio/stream\r\n",
         {u"/m/x y.mp3"_s, u"http://radio/stream"_s}},
        {"cr only.m3u", "one.wav\rtwo.wav", {here + u"/one.wav"_s, here + u"/two.wav"_s}},
        {"list.pls",
         "[playlist]\nFile2=two.mp3\nTitle2=Two\nFile1=file:///m/one.mp3\nFile10=/m/ten.mp3\nNumberOfEntries=3\n"
         "Version=2\n",
         {u"/m/one.mp3"_s, here + u"/two.mp3"_s, u"/m/ten.mp3"_s}},
        {"sniffed.txt", "#EXTM3U\nz.mp3\n", {here + u"/z.mp3"_s}},
        {"garbage.pls", QByteArray::fromRawData("\x00\xff=\nFile=\nFileX=y\nfile3=\n", 25), {}},
    };
    for (const auto& c : cases) {
        const QString name = tmp.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteAll(name, c.bytes));
        QList<FilePath> entries;
        ASSERT_TRUE(LoadList(entries, Named(name))) << c.name;
        EXPECT_EQ(entries, c.entries) << c.name;
    }
}

TEST(PlaylistFile, LinesAcrossReadChunks)
{
    // The reader takes the file 64 KiB at a time: a CR LF and a character
    // split between two pieces must still read as one.
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"edge.sic"_s);
    // CR is byte 65535, the last of the first 64 KiB read, and its LF is the first byte of the
    // next read.
    const QByteArray first(65535, 'x');
    QByteArray second(65535, 'y');
    second.append("\xC3\xA9");  // é straddles the second boundary
    ASSERT_TRUE(WriteAll(name, first + "\r\n" + second + "\r\nlast"));
    QList<FilePath> lines;
    ASSERT_TRUE(LoadList(lines, Named(name)));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Text(), QString(65535, u'x'));
    EXPECT_EQ(lines[1].Text(), QString(65535, u'y') + u"é"_s);
    EXPECT_EQ(lines[2].Text(), u"last"_s);
}

TEST(PlaylistFile, LargeAndGarbageFilesLoadAndSaveBack)
{
    QTemporaryDir tmp;
    // A fixed seed makes the same 1 MiB of pseudo-random bytes on every run; each byte is the top
    // byte of the generator's state.
    QByteArray garbage(1 << 20, '\0');
    quint32 seed = 12345;
    for (char& b : garbage) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    QByteArray million;
    for (int i = 0; i < 1'000'000; ++i)
        million += "/m/" + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    const struct {
        const char* what;
        QByteArray bytes;
        qsizetype lines;
    } cases[] = {
        {"one 10 MB line", QByteArray(10 * 1024 * 1024, 'z'), 1},
        {"a million lines", million, 1'000'000},
        {"binary garbage", garbage, -1},
    };
    for (const auto& c : cases) {
        const QString name = tmp.filePath(u"big.sic"_s);
        ASSERT_TRUE(WriteAll(name, c.bytes));
        QList<FilePath> loaded;
        ASSERT_TRUE(LoadList(loaded, Named(name))) << c.what;
        if (c.lines >= 0) {
            EXPECT_EQ(loaded.size(), c.lines) << c.what;
        }
        // Garbage bytes come back as the same bytes.
        const FilePath again = Named(tmp.filePath(u"again.sic"_s));
        ASSERT_TRUE(SaveList(loaded, again)) << c.what;
        QList<FilePath> reloaded;
        ASSERT_TRUE(LoadList(reloaded, again)) << c.what;
        // EXPECT_TRUE reports only the outcome, so a failure does not print a million entries.
        EXPECT_TRUE(reloaded == loaded) << c.what;
    }
}

TEST(PlaylistFile, NamesThatCannotBeRead)
{
    QTemporaryDir tmp;
    const QString fifo = tmp.filePath(u"pipe.sic"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Larger than the player holds: refused before it is read.
    const QString huge = tmp.filePath(u"huge.m3u"_s);
    // truncate makes the file one byte over kLargestList without writing its contents, so the size
    // is refused before any reading.
    QFile(huge).open(QIODevice::WriteOnly);
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), kLargestList + 1), 0);
    // An empty name, a missing file, a folder, a pipe, an endless device and an oversized file
    // each must fail, empty the list and give a reason.
    for (const QString& name : {QString(), tmp.filePath(u"missing.sic"_s), tmp.path(), fifo, u"/dev/zero"_s, huge}) {
        QList<FilePath> lines{Named(u"old"_s)};
        QString reason;
        EXPECT_FALSE(LoadList(lines, Named(name), &reason)) << name.toStdString();
        EXPECT_TRUE(lines.isEmpty()) << name.toStdString();
        EXPECT_FALSE(reason.isEmpty()) << name.toStdString();
    }
}

TEST(PlaylistFile, NamesThatCannotBeWrittenWriteNothing)
{
    QTemporaryDir tmp;
    const QList<FilePath> lines{Named(u"a"_s)};
    EXPECT_FALSE(SaveList(lines, FilePath()));
    QString reason;
    EXPECT_FALSE(SaveList(lines, Named(tmp.filePath(u"no/such/folder/x.sic"_s)), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(SaveList(lines, Named(tmp.path())));
    // The folder is still empty after the three failed saves, so a failure leaves no file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});

    // What is not a file is never replaced by one: a pipe, a folder, a link
    // to nothing (a device goes the same way as the pipe; run as root, a
    // test that tried one could replace it). A link to a file writes that
    // file.
    const QByteArray fifo = QFile::encodeName(tmp.filePath(u"pipe.sic"_s));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    const QByteArray dangling = QFile::encodeName(tmp.filePath(u"dangling.sic"_s));
    ASSERT_EQ(::symlink("nowhere.sic", dangling.constData()), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(tmp.filePath(u"folder.sic"_s)).constData(), 0755), 0);
    // A pipe, a link to nothing and a folder are each refused with a reason.
    for (const QByteArray& name : {fifo, dangling, QFile::encodeName(tmp.filePath(u"folder.sic"_s))}) {
        reason.clear();
        EXPECT_FALSE(SaveList(lines, FilePath::FromBytes(name), &reason)) << name.constData();
        EXPECT_FALSE(reason.isEmpty()) << name.constData();
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    // lstat looks at the name itself, so this checks the pipe is still a pipe and was not replaced
    // by a file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    const QByteArray linked = QFile::encodeName(tmp.filePath(u"linked.sic"_s));
    ASSERT_TRUE(WriteAll(tmp.filePath(u"real.sic"_s), "old\r\n"));
    ASSERT_EQ(::symlink("real.sic", linked.constData()), 0);
    // Saving through a link to a regular file writes the target, and the link itself stays a link.
    ASSERT_TRUE(SaveList(lines, FilePath::FromBytes(linked)));
    EXPECT_EQ(ReadAll(tmp.filePath(u"real.sic"_s)), "a\r\n");
    ASSERT_EQ(::lstat(linked.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
}

TEST(PlaylistFile, SaveReplacesTheOldFileWholeKeepingItsMode)
{
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"list.sic"_s);
    // The old file is longer than the new contents, so any leftover old bytes would show up after
    // the save.
    ASSERT_TRUE(WriteAll(name, QByteArray(5000, 'o')));
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0640), 0);
    ASSERT_TRUE(SaveList({Named(u"new"_s)}, Named(name)));
    EXPECT_EQ(ReadAll(name), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file stays beside the saved list.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"list.sic"_s});
}

TEST(PlaylistFile, FailedSaveLeavesTheOldFileAsItWas)
{
    // A file size limit makes the write fail part way, as a full disk would.
    QTemporaryDir tmp;
    const QString name = tmp.filePath(u"list.sic"_s);
    const QByteArray old = "old line\r\n";
    ASSERT_TRUE(WriteAll(name, old));
    QList<FilePath> lines;
    // Each line is about 32 bytes with its CR LF, so 100000 lines come to roughly 3 MB, far past
    // the 64 KiB limit.
    for (int i = 0; i < 100'000; ++i)
        lines << Named(u"/music/some folder/track %1.mp3"_s.arg(i));

    // The limit is set only in a forked child, so the test process keeps its own limits.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(SaveList(lines, Named(name)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(ReadAll(name), old);
    // The parent checks the old bytes survived and no partial file is left.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"list.sic"_s});
}

}  // namespace
}  // namespace corvan
