#include "browser/folder_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvan {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

EntryKind KindOf(mode_t mode)
{
    return S_ISREG(mode) ? EntryKind::File : S_ISDIR(mode) ? EntryKind::Folder : EntryKind::Other;
}

// Most file systems give the kind in the entry itself, which spares a stat
// for each of the thousands of files a music folder can hold.
EntryKind KindOf(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        return fstatat(dirFd, entry.d_name, &st, 0) == 0 ? KindOf(st.st_mode) : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

}  // namespace

bool ForEachVisibleEntry(const FilePath& folder, const std::function<void(const char*, EntryKind)>& visit)
{
    if (folder.IsEmpty())
        return false;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.Bytes().constData()));
    if (!dir)
        return false;
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] != '.')
            visit(entry->d_name, KindOf(fd, *entry));
    }
    return true;
}

std::optional<QList<FilePath>> ListMatchingFiles(const FilePath& folder, const PatternList& pattern)
{
    // Each name is folded once: the fold is both what the patterns match and
    // the sort key, which then compares as plain code units. Names whose
    // texts are the same (bytes that do not decode) keep the order of their
    // bytes.
    struct Found {
        QString key;
        QByteArray name;
    };
    std::vector<Found> found;
    const bool listed = ForEachVisibleEntry(folder, [&](const char* raw, EntryKind kind) {
        if (kind != EntryKind::File)
            return;
        QByteArray name(raw);
        QString key = QString::fromUtf8(name).toCaseFolded();
        if (pattern.MatchesFolded(key))
            found.push_back({std::move(key), std::move(name)});
    });
    if (!listed)
        return std::nullopt;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const int byKey = QString::compare(a.key, b.key, Qt::CaseSensitive);
        if (byKey != 0)
            return byKey < 0;
        const QString textA = QString::fromUtf8(a.name);
        const QString textB = QString::fromUtf8(b.name);
        return textA != textB ? textA < textB : a.name < b.name;
    });

    QList<FilePath> names;
    names.reserve(static_cast<qsizetype>(found.size()));
    for (Found& f : found)
        names.push_back(FilePath::FromBytes(std::move(f.name)));
    return names;
}

}  // namespace corvan
