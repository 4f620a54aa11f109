/*
 * Stores the playlist as one byte array plus end offsets, shows it as a list model in a list view,
 * and turns the view's keys and mouse presses into signals. PlaylistBox wraps the model with the
 * row-based calls the rest of the program uses. Every change goes through Replace, which resets
 * the model whole. LoadList and SaveList connect the box to the file functions of the same names,
 * and ListEvents watches both the view and its viewport.
 */
#include "playlist/list1.h"

#include "playlist/playlist_file.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <malloc.h>

namespace corvan {

namespace {

// More than any path holds, far less than what freezes the text shaper.
constexpr qsizetype kDrawnCharacters = 4096;

// Above this, the memory a replaced content freed is handed back at once.
constexpr qsizetype kLargeContent = qsizetype(1) << 20;

}  // namespace

int PlaylistEntries::rowCount(const QModelIndex& parent) const
{
    // Flat list: a child index has no rows.
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant PlaylistEntries::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    QString text = Entry(index.row()).Text();
    // Only the drawn text is cut; EditRole, which Line uses, returns it whole.
    if (role == Qt::DisplayRole && text.size() > kDrawnCharacters)
        text.truncate(kDrawnCharacters);
    return text;
}

FilePath PlaylistEntries::Entry(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= ends_.size())
        return {};
    // Row r spans from the previous end to its own; for example ends_ {4, 9} gives row 1 the bytes
    // 4 to 8.
    const qsizetype begin = row == 0 ? 0 : ends_[static_cast<size_t>(row) - 1];
    return FilePath::FromBytes(bytes_.mid(begin, ends_[static_cast<size_t>(row)] - begin));
}

QList<FilePath> PlaylistEntries::All() const
{
    QList<FilePath> entries;
    entries.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        entries.append(Entry(row));
    return entries;
}

void PlaylistEntries::Replace(const QList<FilePath>& entries)
{
    beginResetModel();
    // Measured before the old content is dropped, so a large list replaced by a small one still
    // trims.
    const bool large = bytes_.size() > kLargeContent;
    bytes_ = QByteArray();
    // Swapping with an empty vector releases the old capacity, which clear() would keep.
    std::vector<qsizetype>().swap(ends_);
    qsizetype size = 0;
    // Summing first lets a single reservation hold all the bytes, so the array does not grow step
    // by step.
    for (const FilePath& entry : entries)
        size += entry.Bytes().size();
    bytes_.reserve(size);
    ends_.reserve(static_cast<size_t>(entries.size()));
    for (const FilePath& entry : entries) {
        bytes_.append(entry.Bytes());
        ends_.push_back(bytes_.size());
    }
    endResetModel();
    // The allocator keeps what a large list freed for the process, and what
    // reading a large playlist file took on the way; handed back (once the
    // caller has let go of the entries too), the list holds about the size
    // of its file, and a smaller list after it no longer holds the larger
    // one's memory.
    if (large || size > kLargeContent)
        QMetaObject::invokeMethod(
            this, [] { ::malloc_trim(0); }, Qt::QueuedConnection);
}

PlaylistBox::PlaylistBox(QWidget* parent)
    : QListView(parent)
    , entries_(new PlaylistEntries(this))
{
    setModel(entries_);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &PlaylistBox::SelectionChanged);
}

int PlaylistBox::count() const
{
    return entries_->rowCount();
}

int PlaylistBox::currentRow() const
{
    return currentIndex().row();
}

void PlaylistBox::setCurrentRow(int row)
{
    // ClearAndSelect drops any other selected row, so the box has at most one selection after this
    // call.
    selectionModel()->setCurrentIndex(entries_->index(row), QItemSelectionModel::ClearAndSelect);
}

FilePath PlaylistBox::Entry(int row) const
{
    return entries_->Entry(row);
}

QString PlaylistBox::Line(int row) const
{
    return entries_->data(entries_->index(row), Qt::EditRole).toString();
}

QList<FilePath> PlaylistBox::Entries() const
{
    return entries_->All();
}

FilePath PlaylistBox::SelectedEntry() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // With several rows selected, the first in selectedRows order is used.
    return selected.isEmpty() ? FilePath() : Entry(selected.front().row());
}

void PlaylistBox::ReplaceEntries(const QList<FilePath>& entries)
{
    entries_->Replace(entries);
}

QRect PlaylistBox::LineRect(int row) const
{
    return visualRect(entries_->index(row));
}

bool SaveList(const PlaylistBox& list, const FilePath& file, QString* reason)
{
    return SaveList(list.Entries(), file, reason);
}

bool LoadList(PlaylistBox& list, const FilePath& file, QString* reason)
{
    // Emptying first releases the old content before the new one is read, so both are not held at
    // once.
    list.ReplaceEntries({});
    QList<FilePath> entries;
    const bool ok = LoadList(entries, file, reason);
    list.ReplaceEntries(entries);
    return ok;
}

ListEvents::ListEvents(QAbstractItemView* list)
    : QObject(list)
    , list_(list)
    , viewport_(list->viewport())
{
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool ListEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        Q_EMIT KeyTyped(static_cast<QKeyEvent*>(event)->text());
        // Returning false lets the box still handle the key after the signal.
        return false;
    }
    if (watched != viewport_)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::RightButton) {
            Q_EMIT RightPressed(mouse->globalPosition().toPoint());
            // Consumed, so the view never sees the right press and the selection stays put.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Not consumed: the view handles the double-click as well.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Q_EMIT DoubleClicked();
    }
    return false;
}

}  // namespace corvan
