/*
 * Shows a folder as a list: an open-folder row for the root and for each folder on the path down
 * to it, then its sorted subfolders as closed-folder rows one level deeper. Each row keeps its
 * full path in bytes and its depth as item data. The delegate indents each row by its depth. A
 * double-click or Enter reopens the list at that row's path through SetPath, which emits
 * PathChanged only when the folder changes. A right press is sent out as RightPressed instead of
 * selecting a row.
 */
#include "browser/dir_list_box.h"

#include "browser/folder_entries.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace corvan {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndent = 10;  // pixels a level

// Draws each folder, icon and name, indented by its depth, so the list
// reads as the path from the root down with the subfolders under it.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Example: a row at level 3 starts 30 pixels in.
        shifted.rect.setLeft(option.rect.left() + index.data(kLevelRole).toInt() * kIndent);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same indent, so the widest row's text can be scrolled into view.
        return {size.width() + index.data(kLevelRole).toInt() * kIndent, size.height()};
    }
};

// A small folder, drawn here: the style's own icons are pictures that
// take longer to load than the rest of the list together, and the list is
// drawn in the window's first frame. An open folder shows its front flap
// tilted back.
QIcon FolderIcon(bool open)
{
    constexpr int kSize = 16;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(150, 110, 30);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(225, 180, 70));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8.0, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 215, 110));
    if (open)
        p.drawPolygon(QPolygonF({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
    else
        p.drawRect(QRectF(1.5, 6.5, 13.0, 7.0));
    return QIcon(picture);
}

}  // namespace

std::optional<QList<FilePath>> ListSubfolders(const FilePath& folder)
{
    QList<FilePath> names;
    // Names are kept as raw bytes, so a name that does not decode cleanly still opens the right
    // folder.
    const bool listed = ForEachVisibleEntry(folder, [&names](const char* raw, EntryKind kind) {
        if (kind == EntryKind::Folder)
            names << FilePath::FromBytes(QByteArray(raw));
    });
    if (!listed)
        return std::nullopt;
    // Sorted ignoring case, then by case-sensitive text, then by bytes, so the order is total:
    // "ABC" and "abc" tie at first and "ABC" comes first by code unit.
    std::sort(names.begin(), names.end(), [](const FilePath& a, const FilePath& b) {
        const QString textA = a.Text();
        const QString textB = b.Text();
        const int c = QString::compare(textA, textB, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        return textA != textB ? textA < textB : a.Bytes() < b.Bytes();
    });
    return names;
}

DirListBox::DirListBox(QWidget* parent)
    : QListWidget(parent)
    , openIcon_(FolderIcon(true))
    , closedIcon_(FolderIcon(false))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirListBox::openItem);
}

bool DirListBox::SetPath(const FilePath& folder)
{
    if (folder.IsEmpty())
        return false;
    const FilePath target = folder.Absolute();
    struct stat st {};
    // The folder must exist, be a directory and be searchable; otherwise the result is false, and
    // the list and the path stay as they were.
    if (::stat(target.Bytes().constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || ::access(target.Bytes().constData(), X_OK) != 0)
        return false;
    const auto subfolders = ListSubfolders(target);
    // A listing that fails also leaves everything unchanged, because Show is never reached.
    if (!subfolders)
        return false;
    Show(target, *subfolders);
    return true;
}

void DirListBox::Show(const FilePath& folder, const QList<FilePath>& subfolders)
{
    clear();
    int depth = 0;
    auto add = [&](const FilePath& full, const QIcon& icon, int level) {
        const FilePath name = full.Name();
        // The root's name is empty, so it is shown as "/".
        auto* item = new QListWidgetItem(icon, name.IsEmpty() ? QStringLiteral("/") : name.Text(), this);
        item->setData(kPathRole, full.Bytes());
        item->setData(kLevelRole, level);
    };
    // Example: "/home/a/b" gives "/" at level 0, then "home", "a" and "b" at levels 1 to 3, and
    // the subfolders at level 4.
    add(FilePath::FromBytes("/"), openIcon_, depth++);
    QByteArray acc;
    for (const QByteArray& part : folder.Bytes().split('/')) {
        // Skips the empty parts left by the leading slash or by doubled slashes.
        if (part.isEmpty())
            continue;
        acc += '/' + part;
        add(FilePath::FromBytes(acc), openIcon_, depth++);
    }
    // The current row is the folder itself, set before any subfolder row is added.
    setCurrentRow(count() - 1);
    const bool atRoot = folder.Bytes() == "/";
    for (const FilePath& sub : subfolders)
        add(atRoot ? FilePath::FromBytes('/' + sub.Bytes()) : folder.Join(sub), closedIcon_, depth);

    // Compared before path_ is overwritten; showing the same folder again refreshes the rows
    // without a signal.
    const bool changed = folder != path_;
    path_ = folder;
    if (changed)
        Q_EMIT PathChanged(path_);
}

void DirListBox::openItem(QListWidgetItem* item)
{
    // With no current row, Enter does nothing.
    if (item)
        SetPath(FilePath::FromBytes(item->data(kPathRole).toByteArray()));
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirListBox::mousePressEvent(QMouseEvent* event)
{
    // The press never reaches QListWidget, so a right click leaves the selection where it was.
    if (event->buttons() & Qt::RightButton) {
        Q_EMIT RightPressed(event->globalPosition().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
}

}  // namespace corvan
