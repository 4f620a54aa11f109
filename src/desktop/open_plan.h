#pragma once

#include "engine/file_path.h"

#include <QList>
#include <QStringList>

namespace corvan {

// What paths given to the player from outside its window (the command line,
// a drop, another start of the program) ask of it:
// - one folder: the lists show it; nothing starts (a folder holding none of
//   the queue's types but other sound files: they fill the playlist, and
//   still nothing starts);
// - one music file the queue lists: the lists show its folder, and it starts
//   as a double-click on it would, so the queue goes on through the folder;
// - anything else (several files, a playlist file, a file the queue does not
//   list): the paths, playlists read and folders listed (the queue's types,
//   or the other sound files where there are none), fill the playlist and
//   the first plays.
struct OpenPlan {
    enum class Kind { Nothing, Folder, File, Entries };
    Kind kind = Kind::Nothing;
    FilePath folder;           // Folder, File: the folder the lists show
    FilePath name;             // File: the file's name in that folder
    QList<FilePath> entries;   // Entries: the playlist
    bool play = true;          // Entries: the first starts
    QStringList problems;      // a line for each path that was skipped
    QList<FilePath> accepted;  // the paths not skipped, absolute
};

// Reads what the paths name (relative ones from the process's current
// folder, "file:" URIs by their bytes). A path that does not exist, cannot
// be read, or is a file of a kind that holds no sound (text, a picture, a
// document: by its name and its first bytes) is skipped, with a line in
// `problems`.
OpenPlan PlanOpening(const QList<FilePath>& paths);

// The problems of a plan as one line for a log or an error reply: the
// first (cut when very long) and how many there were.
QString ProblemsInBrief(const QStringList& problems);

// The sound files the engine plays that the queue does not list, by their
// endings: a folder opened from outside that holds none of the queue's
// types opens with these.
QString OtherMediaPattern();

// By the name's ending: ".sic", ".m3u", ".m3u8", ".pls".
bool IsPlaylistFile(const FilePath& path);

}  // namespace corvan
