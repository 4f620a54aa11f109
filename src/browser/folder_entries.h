#pragma once

#include "browser/pattern.h"
#include "engine/file_path.h"

#include <QList>

#include <optional>

#include <functional>

namespace corvan {

enum class EntryKind { File, Folder, Other };

// Calls `visit` with the name (as the file system holds it) and the kind of
// every entry of `folder` whose name does not begin with "." (hidden ones,
// "." and ".."). Links count as what they lead to; a broken link is Other.
// False when the folder cannot be opened. A folder that vanishes or fails
// while it is read simply ends the walk.
bool ForEachVisibleEntry(const FilePath& folder, const std::function<void(const char*, EntryKind)>& visit);

// The sorted names of `folder`'s files that match `pattern`, without hidden
// ones; nullopt when the folder cannot be listed.
std::optional<QList<FilePath>> ListMatchingFiles(const FilePath& folder, const PatternList& pattern);

}  // namespace corvan
