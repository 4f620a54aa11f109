/*
 * Lists one folder's pattern-matching files as a selectable queue. Each entry holds its display
 * text, plus the raw name bytes under kNameRole when the text cannot reproduce them. SetPath reads
 * the folder, Show fills the list and emits Listed, and SetPattern lists the folder again once one
 * is set. ListIndex counts only a selected current row, and the name and path getters build on it.
 * Key and mouse input is forwarded as signals.
 */
#include "browser/file_list_box.h"

#include "browser/folder_entries.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace corvan {

namespace {

// An entry whose text does not give its name's bytes back keeps them here.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    // path_ is still empty here, so nothing is listed yet.
    SetPattern(MediaPattern());
}

bool FileListBox::SetPath(const FilePath& folder)
{
    // On failure path_ and the entries stay as they were.
    const auto names = ListMatchingFiles(folder, pattern_);
    if (!names)
        return false;
    Show(folder, *names);
    return true;
}

void FileListBox::Show(const FilePath& folder, const QList<FilePath>& names)
{
    path_ = folder;
    clear();
    QStringList texts;
    texts.reserve(names.size());
    for (const FilePath& name : names)
        texts.append(name.Text());
    // All at once, then the bytes of the few names the text cannot give back.
    addItems(texts);
    // Row i is names[i], because the list was cleared and addItems appends in order.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names[i].TextIsExact())
            item(static_cast<int>(i))->setData(kNameRole, names[i].Bytes());
    }
    setCurrentRow(-1);
    Q_EMIT Listed();
}

void FileListBox::Refresh()
{
    // If the folder can no longer be listed, the old entries remain on show.
    SetPath(path_);
}

void FileListBox::SetPattern(const QString& patterns)
{
    patternText_ = patterns;
    pattern_ = PatternList(patterns);
    if (!path_.IsEmpty())
        Refresh();
}

int FileListBox::ListIndex() const
{
    const int row = currentRow();
    // A current row that is not selected, for example after clearSelection, counts as no
    // selection.
    return (row >= 0 && item(row) && item(row)->isSelected()) ? row : -1;
}

bool FileListBox::SetListIndex(int index)
{
    if (index < -1 || index >= count())
        return false;
    if (index == -1) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(index);
        scrollToItem(item(index));
    }
    return true;
}

QString FileListBox::Entry(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

FilePath FileListBox::EntryName(int index) const
{
    const QListWidgetItem* it = item(index);
    if (!it)
        return {};
    const QVariant bytes = it->data(kNameRole);
    // Stored bytes win; otherwise the shown text is converted back to a name.
    return bytes.isValid() ? FilePath::FromBytes(bytes.toByteArray()) : FilePath::FromText(it->text());
}

int FileListBox::IndexOf(const FilePath& name) const
{
    // Linear scan by file-system name; the first match wins.
    for (int i = 0; i < count(); ++i) {
        if (EntryName(i) == name)
            return i;
    }
    return -1;
}

QString FileListBox::SelectedName() const
{
    // With no selection, item(-1) is null and the result is empty.
    return Entry(ListIndex());
}

FilePath FileListBox::SelectedPath() const
{
    return path_.Join(EntryName(ListIndex()));
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    // Keys without text, such as arrows, are not reported.
    if (!event->text().isEmpty())
        Q_EMIT KeyTyped(event->text());
    QListWidget::keyPressEvent(event);
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    // Returning early keeps a right press from moving the selection.
    if (event->buttons() & Qt::RightButton) {
        Q_EMIT RightPressed(event->globalPosition().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
}

void FileListBox::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT MouseMoved();
    QListWidget::mouseMoveEvent(event);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // Only a left double-click emits.
    if (event->button() == Qt::LeftButton)
        Q_EMIT DoubleClicked();
}

}  // namespace corvan
