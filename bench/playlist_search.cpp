// "Find Media" over a tree of 5,000 folders and 50,000 files (20,000 of them
// .mp3 or .MP3), playlist filled and painted, beside `find -iname '*.mp3'`
// on the same tree; and Load List and Save List of a 100,000-line playlist
// beside `cat` and `cp` of the same file, all in the same run.
#include "offscreen_application.h"
#include "bench_summary.h"
#include "browser/dir_list_box.h"
#include "engine/media_engine.h"
#include "playlist/list1.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>

// Declared for posix_spawnp, so each tool runs with this process's environment and is found
// through its PATH.
extern char** environ;

namespace {

constexpr int kFolders = 5000;
constexpr int kFilesPerFolder = 10;  // 4 of them mp3
// Kinds 0, 1, 4 and 6 of the ten are mp3 in some case, so 5,000 folders × 4 gives the 20,000 lines
// FindMedia must find.
constexpr int kMp3 = kFolders * 4;
// LoadList checks for exactly this many lines after each load.
constexpr int kPlaylistLines = 100'000;

// Both are set in main before any benchmark runs, and every benchmark reads them.
QString tree;
QString playlist;

// An engine that does nothing, so the playlist commands can be built without sound; SetFileName
// accepts any non-empty path.
class NullEngine : public corvan::MediaEngine {
public:
    bool SetFileName(const corvan::FilePath& path) override { return !path.IsEmpty(); }
    corvan::FilePath FileName() const override { return {}; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    long Volume() const override { return 0; }
    bool SetVolume(long) override { return true; }
    int Balance() const override { return 0; }
    void SetBalance(int) override {}
    double CurrentPosition() const override { return 0; }
    bool SetCurrentPosition(double) override { return false; }
    double Duration() const override { return 0; }
    double Rate() const override { return 1; }
    bool SetRate(double) override { return true; }
    bool Mute() const override { return false; }
    void SetMute(bool) override {}
    std::optional<QString> ClipTitle() const override { return std::nullopt; }
    std::optional<QString> ClipAuthor() const override { return std::nullopt; }
};

// Folders breadth first, ten below each, until there are kFolders of them;
// each with ten files: mp3 in both cases, and other kinds beside them.
void MakeTree(const QString& root)
{
    // Indexed by the file's number in its folder, so every folder holds the same ten kinds.
    const char* kinds[] = {"mp3", "MP3", "wav", "jpg", "mp3", "txt", "Mp3", "flac", "wma", "m3u"};
    // Breadth first: root gives 10 folders, those give 100 (110), the next level 1,000 (1,110),
    // and the remaining 3,890 come from the first 389 folders of the level below.
    std::deque<QString> open{root};
    int made = 0;
    std::vector<QString> folders;
    while (made < kFolders) {
        const QString parent = open.front();
        open.pop_front();
        // The check on made inside the loop stops partway through a parent once the total reaches
        // kFolders.
        for (int i = 0; i < 10 && made < kFolders; ++i, ++made) {
            // The running count made keeps every name unique; the en dash and spaces put non-ASCII
            // text and blanks into every path.
            const QString f = parent + QStringLiteral("/Album %1 – Disc %2").arg(made).arg(i);
            QDir().mkdir(f);
            open.push_back(f);
            folders.push_back(f);
        }
    }
    for (const QString& f : folders) {
        // Each file is created empty; the temporary QFile closes it at the end of the statement.
        for (int i = 0; i < kFilesPerFolder; ++i)
            QFile(f + QStringLiteral("/%1 Track %2.%3").arg(i).arg(QChar(u'A' + i)).arg(QLatin1String(kinds[i])))
                .open(QIODevice::WriteOnly);
    }
}

// True only when the tool starts, is waited for and exits with status 0; each call pays for a
// whole process start.
bool RunTool(std::vector<const char*> argv)
{
    // posix_spawnp needs the argument list to end in a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's standard output goes to /dev/null, so printing to the terminal neither adds to
    // the time nor mixes with the results.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// commands is declared last because members are built in declaration order, so every widget and
// the engine it points to exist before it.
struct Window {
    Window()
    {
        // A sized, shown list makes processEvents lay out and paint the new lines as a visible
        // window would.
        list.resize(355, 288);
        list.show();
        dir.SetPath(corvan::FilePath::FromText(tree));
        combo.setEditable(true);
        // Upper case while the files are mp3, MP3 and Mp3: the count of 20,000 holds only if the
        // match ignores case, as find's -iname does.
        combo.setEditText(QStringLiteral("*.MP3"));
    }
    corvan::PlaylistBox list;
    QLineEdit text;
    QLabel label1;
    QLabel label2;
    QComboBox combo;
    corvan::DirListBox dir;
    QWidget drive;
    QWidget file;
    NullEngine engine;
    corvan::PlaylistCommands commands{{&list, &text, &label1, &label2, &combo, &dir, &drive, &file}, engine, {}};
};

void FindReference(benchmark::State& state)
{
    const QByteArray root = QFile::encodeName(tree);
    for (auto _ : state) {
        // Searches the same tree and prints the same names, sent to /dev/null.
        if (!RunTool({"find", root.constData(), "-iname", "*.mp3"}))
            state.SkipWithError("find failed");
    }
}

void FindMedia(benchmark::State& state)
{
    Window w;
    w.label1.show();
    for (auto _ : state) {
        w.commands.FindMedia();
        QApplication::processEvents();  // the list lays out and paints its new lines
        // A wrong count marks the benchmark as failed, but the loop still runs to its end.
        if (w.list.count() != kMp3)
            state.SkipWithError("wrong count");
    }
}

void CatReference(benchmark::State& state)
{
    const QByteArray name = QFile::encodeName(playlist);
    for (auto _ : state) {
        if (!RunTool({"cat", name.constData()}))
            state.SkipWithError("cat failed");
    }
}

void CpReference(benchmark::State& state)
{
    const QByteArray from = QFile::encodeName(playlist);
    // The copy is overwritten on every pass.
    const QByteArray to = from + ".copy";
    for (auto _ : state) {
        if (!RunTool({"cp", from.constData(), to.constData()}))
            state.SkipWithError("cp failed");
    }
}

void LoadList(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        corvan::LoadList(w.list, corvan::FilePath::FromText(playlist));
        QApplication::processEvents();
        // Checked on every pass, so each load must replace the list's lines rather than add to
        // them: a second load that added would give 200,000.
        if (w.list.count() != kPlaylistLines)
            state.SkipWithError("wrong count");
    }
}

void SaveList(benchmark::State& state)
{
    Window w;
    // Loaded once, outside the loop, so only saving is timed.
    corvan::LoadList(w.list, corvan::FilePath::FromText(playlist));
    // A separate name keeps the file that LoadList reads unchanged.
    const auto to = corvan::FilePath::FromText(playlist + QStringLiteral(".saved"));
    for (auto _ : state) {
        if (!corvan::SaveList(w.list, to))
            state.SkipWithError("save failed");
    }
}

// MinTime becomes part of each result's name ("FindMedia/min_time:2.000"), which main looks up;
// changing a time here means changing those names too.
BENCHMARK(FindReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FindMedia)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CatReference)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LoadList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CpReference)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SaveList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A result missing from the run, for example one left out by a filter, counts as kept. Example: 60
// ms against find's 40 ms gives a ratio of 1.5, within a budget of 2.0.
bool CompareRatio(const corvan::bench::Collector& results, const char* what, const std::string& figure,
                  const char* referenceWhat, const std::string& reference, double budgetRatio)
{
    const auto f = results.seconds.find(figure);
    const auto r = results.seconds.find(reference);
    if (f == results.seconds.end() || r == results.seconds.end()) {
        std::printf("%-30s not measured in this run\n", what);
        return true;
    }
    const double ratio = f->second / r->second;
    const bool kept = ratio <= budgetRatio;
    std::printf("%-30s %12s | reference (%s) %12s | ratio %8.4f | budget ratio %.1f: %s\n", what,
                corvan::bench::Readable(f->second).c_str(), referenceWhat, corvan::bench::Readable(r->second).c_str(),
                ratio, budgetRatio, kept ? "kept" : "MISSED");
    return kept;
}

}  // namespace

int main(int argc, char** argv)
{
    corvan::bench::OffscreenApplication app(argv[0]);
    benchmark::Initialize(&argc, argv);

    // Making 55,000 files is slow on a disk; a memory file system keeps the
    // set-up short. Both sides of each comparison read the same files.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/corvan-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/corvan-bench-XXXXXX"));
    tree = dir.filePath(QStringLiteral("Music"));
    QDir().mkdir(tree);
    MakeTree(tree);
    playlist = dir.filePath(QStringLiteral("big.sic"));
    {
        QList<corvan::FilePath> lines;
        for (int i = 0; i < kPlaylistLines; ++i)
            lines << corvan::FilePath::FromText(
                tree + QStringLiteral("/Album %1 – Disc %2/%3 Track, \"%4\".mp3").arg(i).arg(i % 10).arg(i % 7).arg(i));
        // Written by the same SaveList that the SaveList benchmark times.
        corvan::SaveList(lines, corvan::FilePath::FromText(playlist));
    }

    corvan::bench::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    std::printf("\n");
    bool kept = CompareRatio(results, "Find Media, playlist filled", "FindMedia/min_time:2.000", "find -iname",
                             "FindReference/min_time:2.000", 2.0);
    // The call comes before && kept, so every comparison runs and prints even after an earlier one
    // has missed.
    kept = corvan::bench::Compare(results, "Load List, 100,000 lines", "LoadList/min_time:2.000", "cat",
                                  "CatReference/min_time:1.000", 300e-3)
           && kept;
    kept = corvan::bench::Compare(results, "Save List, 100,000 lines", "SaveList/min_time:2.000", "cp",
                                  "CpReference/min_time:1.000", 200e-3)
           && kept;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    std::printf("peak memory of the whole run: %ld MiB\n", usage.ru_maxrss / 1024);
    benchmark::Shutdown();
    // Exits with 1 if any budget was missed.
    return kept ? 0 : 1;
}
