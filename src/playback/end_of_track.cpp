#include "playback/end_of_track.h"

#include "browser/file_list_box.h"
#include "engine/media_engine.h"
#include "playback/play_queue.h"
#include "playback/transport.h"
#include "playlist/list1.h"

#include <algorithm>

namespace corvan {

namespace {

// How many files of the queue loudness sees, and how many of them come
// before the one playing.
constexpr int kLoudnessSees = 1000;
constexpr int kLoudnessSeesBefore = 50;

// Only a ticked box counts; a greyed one is off.
bool IsOn(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

}  // namespace

EndOfTrack::EndOfTrack(const EndOfTrackControls& controls, Transport& transport, MediaEngine& engine,
                       std::function<void()> exitNow, QObject* parent)
    : QObject(parent)
    , c_(controls)
    , transport_(transport)
    , engine_(engine)
    , exitNow_(std::move(exitNow))
{
    // What the rules read: the options, the queue and its selection, the
    // position and count labels (Transport writes them), and the file open.
    for (QCheckBox* box : {c_.Check1, c_.Check2, c_.Check3, c_.Check4})
        connect(box, &QCheckBox::stateChanged, this, &EndOfTrack::Publish);
    connect(c_.File1, &QListWidget::currentRowChanged, this, &EndOfTrack::Publish);
    connect(c_.File1, &QListWidget::itemSelectionChanged, this, &EndOfTrack::Publish);
    connect(c_.List1, &PlaylistBox::SelectionChanged, this, &EndOfTrack::Publish);
    // The queue's files themselves changed.
    const auto relisted = [this] {
        queueFiles_.reset();
        Publish();
    };
    connect(c_.File1, &FileListBox::Listed, this, relisted);
    connect(&transport_.Queue(), &PlayQueue::Switched, this, relisted);
    connect(&transport_, &Transport::QueueShown, this, relisted);
    // A file opened anew (also from outside the queue) has forgotten what
    // was to follow; its length comes before it can run out.
    connect(&engine_, &MediaEngine::StateChanged, this, &EndOfTrack::Publish);
    connect(&engine_, &MediaEngine::DurationChanged, this, &EndOfTrack::Publish);
    // The queue listed before: its loudness is learned from the start.
    Publish();
}

EndOfTrackChoice EndOfTrack::Choose() const
{
    EndOfTrackChoice choice;
    const EndOfTrackState state{IsOn(c_.Check1), IsOn(c_.Check2),   IsOn(c_.Check3),
                                IsOn(c_.Check4), c_.Label4->text(), c_.Label2->text()};
    const PlayQueue& queue = transport_.Queue();
    const int index = queue.Index();
    choice.rule = ChooseEndOfTrackRule(state);

    int to = index;
    switch (choice.rule) {
    case EndOfTrackRule::RepeatSong:
    case EndOfTrackRule::TurnOff:
        break;
    case EndOfTrackRule::Shuffle:
        to = index + 2;
        break;
    case EndOfTrackRule::WrapToFirst:
        to = 0;
        break;
    case EndOfTrackRule::GoUp:
        // Going up stops at the top of the queue: above entry 0 there is only
        // the bare folder, which would play nothing and blank the labels.
        choice.stays = index <= 0;
        to = index - 1;
        break;
    case EndOfTrackRule::GoDown:
        to = index + 1;
        break;
    }
    // A move out of the queue's range is refused and leaves the selection,
    // so the entry still selected starts again.
    choice.index = to >= -1 && to < queue.Count() ? to : index;
    choice.path = queue.PathAt(choice.index);
    return choice;
}

void EndOfTrack::Carry(const EndOfTrackChoice& choice, bool started)
{
    if (choice.rule == EndOfTrackRule::TurnOff) {
        if (exitNow_)
            exitNow_();
        return;
    }
    if (choice.stays)
        return;
    transport_.Queue().SetIndex(choice.index);
    if (started)
        transport_.ShowSelectedName();
    else
        transport_.OpenSelectedFile();
    // Label4 follows every rule but repeat and shuffle.
    if (choice.rule != EndOfTrackRule::RepeatSong && choice.rule != EndOfTrackRule::Shuffle)
        transport_.ShowPosition();
}

void EndOfTrack::OnEndOfStream()
{
    Carry(Choose(), false);
}

void EndOfTrack::Publish()
{
    const EndOfTrackChoice choice = Choose();
    if (choice.rule == EndOfTrackRule::TurnOff || choice.stays)
        engine_.SetNextFile(std::nullopt);
    else
        engine_.SetNextFile(choice.path);

    // The queue as loudness sees it: its files are measured ahead, and they
    // keep their levels between them while they play in order. A long queue
    // is seen from a few files before the one playing on, so that a list of
    // a quarter of a million entries costs loudness no more than a folder.
    const PlayQueue& queue = transport_.Queue();
    const int count = queue.Count();
    const int index = queue.Index();
    const int first = count <= kLoudnessSees ? 0 : std::clamp(index - kLoudnessSeesBefore, 0, count - kLoudnessSees);
    if (!queueFiles_ || queueCount_ != count || queueFirst_ != first) {
        auto files = std::make_shared<std::vector<FilePath>>();
        const int end = std::min(count, first + kLoudnessSees);
        files->reserve(static_cast<std::size_t>(end - first));
        for (int i = first; i < end; ++i)
            files->push_back(queue.PathAt(i));
        queueFiles_ = std::move(files);
        queueCount_ = count;
        queueFirst_ = first;
    }
    engine_.SetPlayOrder({queueFiles_, index < 0 ? -1 : index - first, !IsOn(c_.Check3)});
}

void EndOfTrack::OnFileJoined()
{
    const EndOfTrackChoice now = Choose();
    // The window as it stands now leads to the file that joined: the rule's
    // steps follow the file already playing. Otherwise what the rule picks
    // now starts.
    const bool joinedIsChosen = now.rule != EndOfTrackRule::TurnOff && !now.stays && now.path == engine_.FileName();
    Carry(now, joinedIsChosen);
    Publish();
}

}  // namespace corvan
