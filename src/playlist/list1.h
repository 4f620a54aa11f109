#pragma once

#include "engine/file_path.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QObject>

#include <vector>

namespace corvan {

// The entries of the playlist, kept as compactly as the playlist file that
// held them: the bytes of every entry one after another, and where each
// ends. A line's text is made only when the box draws it.
class PlaylistEntries : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The entry of a line; empty for none.
    FilePath Entry(int row) const;
    QList<FilePath> All() const;
    // The content is only ever replaced whole; a large content replaced
    // gives its memory back to the system.
    void Replace(const QList<FilePath>& entries);

private:
    QByteArray bytes_;
    std::vector<qsizetype> ends_;
};

// The playlist box `List1`: a plain list box of lines, and the only copy of
// the playlist. Each line shows an entry as text; the entry itself keeps
// the bytes of its path (a name that is not valid UTF-8 keeps them too).
// Lines all have the height of the first (a million of them lay out at
// once), and only the start of a very long line is drawn (shaping megabytes
// of text for one row would freeze the window); the entries stay whole.
class PlaylistBox : public QListView {
    Q_OBJECT

public:
    explicit PlaylistBox(QWidget* parent = nullptr);

    int count() const;
    int currentRow() const;
    // Makes `row` the current and only selected line.
    void setCurrentRow(int row);
    FilePath Entry(int row) const;
    // The shown text of a line.
    QString Line(int row) const;
    QList<FilePath> Entries() const;
    // The selected line's entry; empty for none.
    FilePath SelectedEntry() const;
    void ReplaceEntries(const QList<FilePath>& entries);
    // Where a line lies in the viewport.
    QRect LineRect(int row) const;

Q_SIGNALS:
    void SelectionChanged();

private:
    PlaylistEntries* entries_;
};

// The playlist file commands' procedures on the box itself.
bool SaveList(const PlaylistBox& list, const FilePath& file, QString* reason = nullptr);
// Empties the box, then fills it with the file's entries; the box stays
// empty when the file cannot be read.
bool LoadList(PlaylistBox& list, const FilePath& file, QString* reason = nullptr);

// Reports what the box has no signal for: typed keys (before its own
// keyboard handling sees them), presses with the right button (kept from
// the box, so they do not move the selection), and double-clicks anywhere
// in it, once the press before them has selected the line under the pointer.
class ListEvents : public QObject {
    Q_OBJECT

public:
    explicit ListEvents(QAbstractItemView* list);

Q_SIGNALS:
    void KeyTyped(const QString& text);
    void RightPressed(const QPoint& globalPos);
    void DoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Both kept as plain objects from the start: while the list is being
    // destroyed its children still send events here, and neither the list
    // nor its viewport may then be used as what they were.
    const QObject* list_;
    const QObject* viewport_;
};

}  // namespace corvan
