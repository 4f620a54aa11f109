#include "playlist/playlist_commands.h"

#include "browser/dir_list_box.h"
#include "browser/media_search.h"
#include "engine/media_engine.h"
#include "playlist/list1.h"
#include "playlist/playlist_log.h"
#include "playlist/progress_throttle.h"

#include <QDir>
#include <QScopeGuard>

namespace corvan {

PlaylistCommands::PlaylistCommands(const PlaylistControls& controls, MediaEngine& engine, PlaylistDialogs dialogs,
                                   QObject* parent)
    : QObject(parent)
    , c_(controls)
    , engine_(engine)
    , dialogs_(std::move(dialogs))
{
}

PlaylistCommands::~PlaylistCommands()
{
    // Before the controls go: a search still walking stops at its next
    // folder, and what it already posted is dropped with this object.
    search_.request_stop();
    if (search_.joinable())
        search_.join();
}

// The walk runs on a thread of its own, so that the window goes on
// answering while a large tree is searched. It touches nothing of the
// window: its progress texts and its result come back as posted calls, in
// the order it made them.
void PlaylistCommands::FindMedia()
{
    if (searching_)
        return;  // one search at a time
    searching_ = true;
    const quint64 search = ++searches_;
    const QString pattern = c_.Combo1->currentText();
    const FilePath start = c_.Dir1->Path();
    if (search_.joinable())
        search_.join();  // the one before posted its result: it has ended, or is about to
    search_ = std::jthread([this, search, pattern, start](std::stop_token stop) {
        ProgressThrottle progress([this, search](const QString& text) {
            QMetaObject::invokeMethod(
                this,
                [this, search, text] {
                    if (search == searches_)
                        c_.Label1->setText(text);
                },
                Qt::QueuedConnection);
        });
        MediaSearchResult found = FindFiles(
            start, pattern, [&progress](const QString& text) { progress.Update(text); }, kSearchCountLimit, stop);
        if (stop.stop_requested())
            return;
        progress.Finish();
        QMetaObject::invokeMethod(
            this, [this, search, found = std::move(found)] { showFound(search, found); }, Qt::QueuedConnection);
    });
}

void PlaylistCommands::cancelSearch()
{
    if (!searching_)
        return;
    searching_ = false;
    ++searches_;
    search_.request_stop();
}

void PlaylistCommands::showFound(quint64 search, const MediaSearchResult& found)
{
    if (search != searches_)
        return;  // the playlist was filled otherwise meanwhile
    searching_ = false;
    c_.Label2->setText(QString::number(found.count));
    if (found.count < 0 && dialogs_.message)
        dialogs_.message(QStringLiteral("QZFileFind"), SearchFailureMessage(found.count), QMessageBox::Warning);
    replaceEntries(found.count > 0 ? found.files : QList<FilePath>{FilePath::FromText(NothingFoundLine())});
    Q_EMIT Refilled();
    Q_EMIT Searched();
}

void PlaylistCommands::SavePlaylist()
{
    const QString name = dialogs_.saveFileName
                             ? dialogs_.saveFileName(QStringLiteral("Save Mp3 PlayList"), SaveFilter(), HomeFolder())
                             : QString();
    if (name.isEmpty())
        return;
    // A list that cannot be written is said to be so: a silent failure
    // would leave the user believing it saved. The file that was there
    // before stays as it was.
    const FilePath file = FilePath::FromText(name);
    QString reason;
    if (SaveList(*c_.List1, file, &reason))
        return;
    qCWarning(lcPlaylist).noquote() << "Save List to" << file.LogText() << "failed:" << reason;
    if (dialogs_.message)
        dialogs_.message(
            QStringLiteral("Save Mp3 PlayList"),
            QStringLiteral("The playlist was not saved to \"%1\": %2.\nA file already there is left as it was.")
                .arg(file.Text(), reason),
            QMessageBox::Warning);
}

void PlaylistCommands::LoadPlaylist()
{
    cancelSearch();
    // The playlist comes into view before the dialog, even if it is cancelled.
    c_.File1->hide();
    c_.List1->show();
    const QString name = dialogs_.openFileName
                             ? dialogs_.openFileName(QStringLiteral("Load Mp3 PlayList"), LoadFilter(), HomeFolder())
                             : QString();
    // Cancelled, the list is left empty, as it always was; a list named and
    // not read is said to be so.
    const FilePath file = FilePath::FromText(name);
    QString reason;
    const bool loaded = loadEntries(file, &reason);
    Q_EMIT Refilled();
    if (loaded || name.isEmpty())
        return;
    qCWarning(lcPlaylist).noquote() << "Load List from" << file.LogText() << "failed:" << reason;
    if (dialogs_.message)
        dialogs_.message(QStringLiteral("Load Mp3 PlayList"),
                         QStringLiteral("The playlist \"%1\" cannot be read: %2.").arg(file.Text(), reason),
                         QMessageBox::Warning);
}

void PlaylistCommands::CopySelectionToSearch()
{
    // Emptying the list while it is refilled is no click of the user's.
    if (refilling_)
        return;
    c_.Text1->setText(selectedEntry().Text());
}

void PlaylistCommands::PlaySelectedLine()
{
    // The box shows the entry; the engine gets the file it names, by its
    // bytes: the shown text cannot name a file whose name is not UTF-8.
    const FilePath entry = selectedEntry();
    c_.Text1->setText(entry.Text());
    engine_.SetFileName(entry);
    ShowListLayout();
}

void PlaylistCommands::ShowListLayout()
{
    c_.Drive1->hide();
    c_.Dir1->hide();
    c_.List1->show();
    c_.List1->setGeometry(25, 60, 355, c_.List1->height());
}

void PlaylistCommands::ShowEntries(const QList<FilePath>& entries)
{
    cancelSearch();
    c_.File1->hide();
    c_.List1->show();
    replaceEntries(entries);
}

void PlaylistCommands::KeyTyped(const QString& text)
{
    if (text == QLatin1String("+"))
        FindMedia();
}

FilePath PlaylistCommands::selectedEntry() const
{
    return c_.List1->SelectedEntry();
}

void PlaylistCommands::replaceEntries(const QList<FilePath>& entries)
{
    refilling_ = true;
    const auto done = qScopeGuard([this] { refilling_ = false; });
    c_.List1->ReplaceEntries(entries);
}

bool PlaylistCommands::loadEntries(const FilePath& file, QString* reason)
{
    refilling_ = true;
    const auto done = qScopeGuard([this] { refilling_ = false; });
    return LoadList(*c_.List1, file, reason);
}

QString HomeFolder()
{
    return QDir::homePath();
}

}  // namespace corvan
