#pragma once

#include "engine/file_path.h"

#include <QObject>
#include <QString>

namespace corvan {

class FileListBox;
class PlaylistBox;

// The list the transport and the end of a file move through. It is the
// play queue, File1, unless the playlist box holds the opened list: what
// was handed to the player from outside its window (the command line, a
// drop, another start, the session bus). Then, while the file playing came
// from it, the same rules move through the playlist box instead; its
// selected line is the current entry.
class PlayQueue : public QObject {
    Q_OBJECT

public:
    PlayQueue(FileListBox* File1, PlaylistBox* List1, QObject* parent = nullptr);

    // Whether the playlist box holds the opened list, and it is the queue.
    bool Opened() const { return opened_; }
    // The opened list begins (the box was just filled from outside) or ends
    // (a file started from elsewhere, the box refilled by the playlist's
    // own commands).
    void SetOpened(bool opened);

    int Count() const;
    // The selected entry, -1 for none.
    int Index() const;
    // -1 clears the selection; anything outside -1..Count()-1 is refused and
    // the selection stays as it was.
    bool SetIndex(int index);
    // What a start hands the engine for an entry: in File1 its folder, "/"
    // and its name (the bare folder and "/" outside the list); in the
    // opened list the entry itself (empty outside it).
    FilePath PathAt(int index) const;
    FilePath SelectedPath() const { return PathAt(Index()); }
    // The selected entry's name as shown: the file's name without its folder.
    QString SelectedName() const;

Q_SIGNALS:
    // The opened list began or ended: the queue is another list now.
    void Switched();

private:
    FileListBox* File1_;
    PlaylistBox* List1_;
    bool opened_ = false;
};

}  // namespace corvan
