#include "desktop/open_in_window.h"

#include "browser/dir_list_box.h"
#include "browser/drive_list_box.h"
#include "browser/file_list_box.h"
#include "browser/layouts.h"
#include "playback/play_queue.h"
#include "playback/transport.h"
#include "playlist/playlist_commands.h"
#include "shell/form2.h"

namespace corvan {

namespace {

LayoutControls Layout(Form2Controls& c)
{
    return {c.Drive1, c.Dir1, c.File1, c.List1, c.Combo1, c.Check5, c.Command21};
}

void ShowFolder(Form2& form, const FilePath& folder)
{
    Form2Controls& c = form.Controls();
    ShowBrowseLayout(Layout(c));
    c.Dir1->SetPath(folder);
    c.File1->SetPath(folder);
    c.Drive1->ShowDriveOf(folder);
}

// The entries fill the playlist as "Load List" does and become the opened
// list; its first entry starts as a double-click on it would.
void PlayOpened(Form2& form, const QList<FilePath>& entries)
{
    Form2Commands& commands = form.Commands();
    if (!commands.playlist || !commands.transport)
        return;
    commands.playlist->ShowEntries(entries);
    if (entries.isEmpty())
        return;
    commands.transport->StartFromOpenedList(0);
    commands.playlist->ShowListLayout();
}

}  // namespace

void OpenInWindow(Form2& form, const OpenPlan& plan)
{
    Form2Controls& c = form.Controls();
    Form2Commands& commands = form.Commands();
    switch (plan.kind) {
    case OpenPlan::Kind::Nothing:
        return;
    case OpenPlan::Kind::Folder:
        ShowFolder(form, plan.folder);
        return;
    case OpenPlan::Kind::File: {
        ShowFolder(form, plan.folder);
        const int index = c.File1->IndexOf(plan.name);
        if (index < 0 || !commands.transport) {
            // Gone meanwhile, or the list could not be read: played alone.
            PlayOpened(form, {plan.folder.Join(plan.name)});
            return;
        }
        c.File1->SetListIndex(index);
        commands.transport->StartFromFileList();
        ShowFileListLayout(Layout(c));
        return;
    }
    case OpenPlan::Kind::Entries:
        if (plan.play) {
            PlayOpened(form, plan.entries);
            return;
        }
        // A folder of files the queue does not list: they wait in the
        // opened list, in the queue's order, where the folders were.
        ShowFolder(form, plan.folder);
        if (commands.playlist) {
            commands.playlist->ShowEntries(plan.entries);
            commands.playlist->ShowListLayout();
        }
        if (commands.transport)
            commands.transport->Queue().SetOpened(true);
        return;
    }
}

}  // namespace corvan
