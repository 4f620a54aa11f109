#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QObject>

#include "engine/file_path.h"
#include "playback/end_of_track_rule.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvan {

class FileListBox;
class MediaEngine;
class PlaylistBox;
class Transport;

struct EndOfTrackControls {
    FileListBox* File1 = nullptr;
    PlaylistBox* List1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* Check1 = nullptr;  // repeat this song
    QCheckBox* Check2 = nullptr;  // turn off after this song
    QCheckBox* Check3 = nullptr;  // shuffle
    QCheckBox* Check4 = nullptr;  // up the play list
};

// What the rules pick at the end of a file, worked out from the window
// without changing it.
struct EndOfTrackChoice {
    EndOfTrackRule rule = EndOfTrackRule::GoDown;
    bool stays = false;  // nothing happens (going up from the top)
    int index = -1;      // the queue's selection once the rule has moved it
    FilePath path;       // what then starts
    bool operator==(const EndOfTrackChoice&) const = default;
};

// The automatic advance: on each end of a file the next entry of the queue
// (File1, or the opened list: PlayQueue) is chosen from its selection at that
// moment, the play options and the wrap rule of Label4 and Label2.
//
// Files follow one another without a gap: the file the rules would choose
// is published to the engine ahead (Publish), again whenever anything they
// read may have changed, and the engine takes it shortly before the file
// ends without asking. When it starts to be heard (OnFileJoined) the window
// takes the steps of the rule. The rule is applied again then, to the
// window as it stands: if a change meanwhile (the selection moved, an
// option changed, the queue changed) makes it pick another file, that file
// starts then, as at an ordinary end.
class EndOfTrack : public QObject {
    Q_OBJECT

public:
    // `exitNow` ends the program at once, skipping the unload handling.
    EndOfTrack(const EndOfTrackControls& controls, Transport& transport, MediaEngine& engine,
               std::function<void()> exitNow, QObject* parent = nullptr);

    void OnEndOfStream();

    EndOfTrackChoice Choose() const;
    // Tells the engine the file to follow without a gap: nothing when the
    // program is to end or nothing would start.
    void Publish();
    void OnFileJoined();

private:
    // The steps of the rule; `started`: its file already plays.
    void Carry(const EndOfTrackChoice& choice, bool started);

    EndOfTrackControls c_;
    Transport& transport_;
    MediaEngine& engine_;
    std::function<void()> exitNow_;
    // The queue's files loudness sees (from queueFirst_ of queueCount_),
    // made again when the queue is listed anew or the one playing moves on.
    std::shared_ptr<const std::vector<FilePath>> queueFiles_;
    int queueCount_ = 0;
    int queueFirst_ = 0;
};

}  // namespace corvan
