/*
 * Turns paths handed in from outside the window into an OpenPlan. Each path is resolved first: a
 * file: URI by its bytes, then made absolute. It is then checked with stat and access, and dropped
 * with a problem line when it is missing, unreadable, neither a regular file nor a folder, or a
 * file whose MIME type is known and holds no sound; playlist files skip that last test. The paths
 * that remain are sorted into one of three plans: a lone folder, a lone file the queue's pattern
 * matches, or an entry list built from all of them in the order given.
 */
#include "desktop/open_plan.h"

#include "browser/folder_entries.h"
#include "browser/pattern.h"
#include "playlist/playlist_file.h"

#include <QMimeDatabase>

#include <cerrno>
#include <optional>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace corvan {

namespace {

enum class Kind { Folder, File };

struct Found {
    FilePath path;
    Kind kind;
};

QString Problem(const FilePath& path, const QString& why)
{
    return path.Text() + QStringLiteral(": ") + why;
}

// Sound and video types, and files nothing recognises (GStreamer may still
// know them); a file of any other known kind would only stop what plays.
std::optional<QString> KindWithoutSound(const FilePath& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(path.Bytes()));
    const auto playable = [](const QString& name) {
        return name.startsWith(u"audio/") || name.startsWith(u"video/") || name == u"application/ogg"
               || name == u"application/octet-stream";
    };
    // An unknown type or a playable one keeps the file: nullopt means it may be played.
    if (!type.isValid() || playable(type.name()))
        return std::nullopt;
    // Ancestors let derived types count. application/octet-stream is left out here because any
    // type deriving from it would otherwise pass.
    for (const QString& parent : type.allAncestors()) {
        if (parent != u"application/octet-stream" && playable(parent))
            return std::nullopt;
    }
    // The type's description goes into the problem line, or its name when it has no description.
    return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace

QString ProblemsInBrief(const QStringList& problems)
{
    constexpr qsizetype kLongest = 300;
    if (problems.isEmpty())
        return {};
    // Example: three problems whose first has 400 characters give "3 paths not opened, the first:
    // " followed by that first cut to 300 characters and an ellipsis.
    QString first = problems.front();
    if (first.size() > kLongest)
        first = first.left(kLongest) + QStringLiteral("\u2026");
    if (problems.size() == 1)
        return first;
    return QStringLiteral("%1 paths not opened, the first: %2").arg(problems.size()).arg(first);
}

QString OtherMediaPattern()
{
    return QStringLiteral(
        "*.flac;*.oga;*.ogg;*.opus;*.spx;*.m4a;*.m4b;*.aac;*.aif;*.aiff;*.aifc;*.wv;*.ape;*.mpc;*.mka;*.au;*.snd;"
        "*.w64;*.ac3;*.mp2;*.mpa;*.midi;*.kar");
}

bool IsPlaylistFile(const FilePath& path)
{
    // The name is lower-cased first, so ".M3U" counts too.
    const QByteArray name = path.Name().Bytes().toLower();
    return name.endsWith(".sic") || name.endsWith(".m3u") || name.endsWith(".m3u8") || name.endsWith(".pls");
}

OpenPlan PlanOpening(const QList<FilePath>& paths)
{
    OpenPlan plan;
    QList<Found> found;
    for (const FilePath& given : paths) {
        FilePath path = given.Bytes().startsWith("file:") ? FilePath::FromUri(given.Bytes()) : given;
        // An empty path, or a URI that FromUri could not turn into a local path, is skipped.
        if (path.IsEmpty()) {
            plan.problems << Problem(given, QStringLiteral("not a file here"));
            continue;
        }
        path = path.Absolute();
        struct stat st {};
        // stat follows symbolic links, so a link counts as what it points to; the system's error
        // text goes into the problem line.
        if (::stat(path.Bytes().constData(), &st) != 0) {
            plan.problems << Problem(given, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        const bool folder = S_ISDIR(st.st_mode);
        // A folder needs read and execute permission so that it can be listed and entered.
        if (::access(path.Bytes().constData(), folder ? R_OK | X_OK : R_OK) != 0) {
            plan.problems << Problem(given, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        // Devices, pipes and sockets are refused here, after the access test.
        if (!folder && !S_ISREG(st.st_mode)) {
            plan.problems << Problem(given, QStringLiteral("neither a file nor a folder"));
            continue;
        }
        if (!folder && !IsPlaylistFile(path)) {
            if (const std::optional<QString> kind = KindWithoutSound(path)) {
                plan.problems << Problem(given, QStringLiteral("not a sound file (%1)").arg(*kind));
                continue;
            }
        }
        found.append({path, folder ? Kind::Folder : Kind::File});
        plan.accepted << path;
    }

    const PatternList queued(MediaPattern());
    const PatternList others(OtherMediaPattern());
    if (found.size() == 1 && found.front().kind == Kind::Folder) {
        plan.kind = OpenPlan::Kind::Folder;
        plan.folder = found.front().path;
        // Files the queue does not list wait in the opened list instead.
        if (ListMatchingFiles(plan.folder, queued).value_or(QList<FilePath>{FilePath()}).isEmpty()) {
            for (const FilePath& name : ListMatchingFiles(plan.folder, others).value_or(QList<FilePath>()))
                plan.entries.append(plan.folder.Join(name));
            if (!plan.entries.isEmpty()) {
                plan.kind = OpenPlan::Kind::Entries;
                plan.play = false;
            }
        }
        return plan;
    }
    // A file the queue's pattern does not match, or a playlist, falls through to the entry list
    // and is played from there.
    if (found.size() == 1 && found.front().kind == Kind::File && !IsPlaylistFile(found.front().path)
        && queued.Matches(found.front().path.Name().Text())) {
        plan.kind = OpenPlan::Kind::File;
        plan.folder = found.front().path.Folder();
        plan.name = found.front().path.Name();
        return plan;
    }
    for (const Found& f : found) {
        if (f.kind == Kind::Folder) {
            QList<FilePath> names = ListMatchingFiles(f.path, queued).value_or(QList<FilePath>());
            if (names.isEmpty())
                names = ListMatchingFiles(f.path, others).value_or(QList<FilePath>());
            for (const FilePath& name : names)
                plan.entries.append(f.path.Join(name));
        } else if (IsPlaylistFile(f.path)) {
            QList<FilePath> entries;
            QString why;
            // A playlist that fails to load still adds whatever LoadList put into entries, besides
            // its problem line.
            if (!LoadList(entries, f.path, &why))
                plan.problems << Problem(f.path, why);
            plan.entries.append(entries);
        } else {
            plan.entries.append(f.path);
        }
    }
    // When every path was skipped, or the folders listed nothing, the kind stays Nothing and only
    // the problems remain.
    if (!plan.entries.isEmpty())
        plan.kind = OpenPlan::Kind::Entries;
    return plan;
}

}  // namespace corvan
