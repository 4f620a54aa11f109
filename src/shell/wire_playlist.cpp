/*
 * Creates the playlist commands over the list, search box, labels and browser controls, and wires
 * them to menu items, buttons and List1's events. Its file dialogs and message box look up the
 * desktop hooks on each use. The transport and end-of-track handler are read from the form's
 * command table, and each link that needs one of them is skipped when it is empty, so those links
 * exist only if playback was wired first.
 */
#include "playback/end_of_track.h"
#include "playback/play_queue.h"
#include "playback/transport.h"
#include "playlist/list1.h"
#include "playlist/playlist_commands.h"
#include "shell/form2.h"
#include "shell/triggers.h"
#include "shell/wiring.h"

namespace corvan {

void WirePlaylist(Form2& form)
{
    Form2Controls& c = form.Controls();
    Form2Menu& m = form.Menu();
    Desktop& desk = form.Desk();

    // The desktop is asked through the form at each use, so a test that
    // swaps its answers after the window is built is still heard.
    PlaylistDialogs dialogs{
        [&desk](const QString& title, const QString& filter, const QString& dir) {
            // With no open hook installed, the dialog answers an empty string, the same as a
            // cancelled choice.
            return desk.openFileName ? desk.openFileName(title, filter, dir) : QString();
        },
        [&desk](const QString& title, const QString& filter, const QString& dir) {
            // The save dialog falls back the same way: an empty string when no hook is set.
            return desk.saveFileName ? desk.saveFileName(title, filter, dir) : QString();
        },
        [&desk](const QString& title, const QString& text, QMessageBox::Icon icon) {
            if (desk.message)
                desk.message(title, text, icon);
        },
    };
    auto* playlist = new PlaylistCommands({c.List1, c.Text1, c.Label1, c.Label2, c.Combo1, c.Dir1, c.Drive1, c.File1},
                                          form.Engine(), std::move(dialogs), &form);
    playlist->setObjectName(QStringLiteral("Playlist"));
    form.Commands().playlist = playlist;
    // ListEvents sits on List1 and turns its raw key, double-click and right-press input into the
    // signals connected below.
    auto* list1 = new ListEvents(c.List1);
    list1->setObjectName(QStringLiteral("List1Events"));

    ConnectTriggers(
        {
            {m.mnupopupsavelist, Run(playlist, &PlaylistCommands::SavePlaylist)},
            {m.mnupopuploadlist, Run(playlist, &PlaylistCommands::LoadPlaylist)},
            {c.Command21, Run(playlist, &PlaylistCommands::FindMedia)},
        },
        playlist);

    QObject::connect(list1, &ListEvents::KeyTyped, playlist, &PlaylistCommands::KeyTyped);
    QObject::connect(c.List1, &PlaylistBox::SelectionChanged, playlist, &PlaylistCommands::CopySelectionToSearch);
    // Both signals copy the selection, so clicking the row that is already selected still refills
    // the search text.
    QObject::connect(c.List1, &PlaylistBox::clicked, playlist, &PlaylistCommands::CopySelectionToSearch);
    // A line of the opened list starts as a line of the queue would; any
    // other line plays as a path on its own.
    Transport* transport = form.Commands().transport;
    QObject::connect(list1, &ListEvents::DoubleClicked, playlist, [playlist, transport, list = c.List1] {
        // The Opened flag decides the path. A refill of the list (below) or a file from the
        // browser's open dialog clears it, and from then on a double-click plays the line as a
        // path on its own.
        if (transport && transport->Queue().Opened()) {
            transport->StartFromOpenedList(list->currentRow());
            playlist->ShowListLayout();
        } else {
            playlist->PlaySelectedLine();
        }
    });
    // After Refilled, the list no longer mirrors an opened queue, so the flag is dropped.
    if (transport)
        QObject::connect(playlist, &PlaylistCommands::Refilled, &transport->Queue(),
                         [transport] { transport->Queue().SetOpened(false); });
    // A right press on the list opens the form's popup menu directly, without going through the
    // window commands.
    QObject::connect(list1, &ListEvents::RightPressed, &form, &Form2::PopupMenu);
    if (EndOfTrack* end = form.Commands().endOfTrack)
        QObject::connect(playlist, &PlaylistCommands::Searched, end, &EndOfTrack::Publish);
}

}  // namespace corvan
