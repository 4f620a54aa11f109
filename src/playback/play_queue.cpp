/*
 * Sends each queue call to File1 or to the playlist box, depending on opened_, so callers never
 * need to know which list is the queue. Index and SetIndex turn the box's current row and
 * selection into one index, with -1 for none.
 */
#include "playback/play_queue.h"

#include "browser/file_list_box.h"
#include "playlist/list1.h"

namespace corvan {

PlayQueue::PlayQueue(FileListBox* File1, PlaylistBox* List1, QObject* parent)
    : QObject(parent)
    , File1_(File1)
    , List1_(List1)
{
}

void PlayQueue::SetOpened(bool opened)
{
    // Setting the same state again emits nothing, so Switched fires only on a real change.
    if (opened == opened_)
        return;
    opened_ = opened;
    Q_EMIT Switched();
}

int PlayQueue::Count() const
{
    return opened_ ? List1_->count() : File1_->ListCount();
}

int PlayQueue::Index() const
{
    if (!opened_)
        return File1_->ListIndex();
    const int row = List1_->currentRow();
    // A current row that is not also selected counts as no entry.
    return row >= 0 && List1_->selectionModel()->isRowSelected(row) ? row : -1;
}

bool PlayQueue::SetIndex(int index)
{
    if (!opened_)
        return File1_->SetListIndex(index);
    if (index < -1 || index >= List1_->count())
        return false;
    if (index == -1)
        List1_->clearSelection();
    List1_->setCurrentRow(index);
    if (index >= 0)
        List1_->scrollTo(List1_->model()->index(index, 0));
    return true;
}

FilePath PlayQueue::PathAt(int index) const
{
    if (!opened_)
        return File1_->Path().Join(File1_->EntryName(index));
    return List1_->Entry(index);
}

QString PlayQueue::SelectedName() const
{
    if (!opened_)
        return File1_->SelectedName();
    // With nothing selected Index() is -1, and Entry then yields an empty path.
    return List1_->Entry(Index()).Name().Text();
}

}  // namespace corvan
