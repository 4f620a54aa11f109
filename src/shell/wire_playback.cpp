/*
 * Builds the playback side of the main window and connects it to the form's controls and popup
 * menu. WirePlayback creates one Transport over the queue, list and display controls, stores it in
 * the form's command table and ties an Announcer to its SongShown signal. It then hands that same
 * transport to three helpers in a fixed order: transport buttons, labels and popup items; the
 * end-of-track handler with the play options; and the queue's keys and search box. The seeking
 * object is read from the command table while WireQueueKeys runs and is captured as it stands
 * then, so it has to be set before WirePlayback is called for the "1" and "2" keys to work.
 */
#include "audio/seeking.h"
#include "browser/file_list_keys.h"
#include "browser/layouts.h"
#include "engine/media_engine.h"
#include "playback/end_of_track.h"
#include "playback/play_options.h"
#include "playback/transport.h"
#include "playlist/queue_search_box.h"
#include "shell/accessibility.h"
#include "shell/form2.h"
#include "shell/triggers.h"
#include "shell/wiring.h"

namespace corvan {

namespace {

// Several controls lead to one Transport slot, so the same command behaves alike whether it comes
// from a label, a button or a menu item.
void WireTransport(Form2& form, Transport* transport)
{
    Form2Controls& c = form.Controls();
    Form2Menu& m = form.Menu();

    // Each transport command is reached from a text label, a picture button,
    // an accelerator button placed out of sight for its Alt key, and a popup
    // item. "Pause" is labelled "Stop Track" and the "&Stop" button pauses.
    ConnectTriggers(
        {
            {c.Label7, Run(transport, &Transport::PlaySelected)},
            {c.Label8, Run(transport, &Transport::PauseTrack)},
            {c.Label9, Run(transport, &Transport::NextTrack)},
            {c.Label10, Run(transport, &Transport::PreviousTrack)},

            {c.Command13, Run(transport, &Transport::PlaySelected)},
            {c.Command14, Run(transport, &Transport::PauseTrack)},
            {c.Command15, Run(transport, &Transport::StopTrack)},
            {c.Command11, Run(transport, &Transport::NextTrack)},
            {c.Command12, Run(transport, &Transport::PreviousTrack)},
            {c.Command2, Run(transport, &Transport::PlaySelected)},
            {c.Stop, Run(transport, &Transport::PauseTrack)},
            {c.Command6, Run(transport, &Transport::NextTrack)},
            {c.Command8, Run(transport, &Transport::PreviousTrack)},

            {m.mnupopupplay, Run(transport, &Transport::StartSelected)},
            {m.mnupopupstop, Run(transport, &Transport::StopTrack)},
            {m.mnupopuppause, Run(transport, &Transport::PauseTrack)},
            {m.mnupopupresume, Run(transport, &Transport::ResumeTrack)},
            {m.mnupopupnext, Run(transport, &Transport::NextTrack)},
            {m.mnupopupprevious, Run(transport, &Transport::PreviousTrack)},
        },
        transport);

    // Pointing at the next and previous buttons rewrites their tooltips with
    // a trailing blank.
    QObject::connect(c.Command11, &PictureButton::Entered, c.Command11,
                     [b = c.Command11] { b->setToolTip(QStringLiteral("Next Track ")); });
    // Each tooltip is set again on every Entered signal, not once at wiring time.
    QObject::connect(c.Command12, &PictureButton::Entered, c.Command12,
                     [b = c.Command12] { b->setToolTip(QStringLiteral("Previous Track ")); });

    // A double-click plays whatever path text the box holds at that moment, through
    // FilePath::FromText; the queue selection plays no part.
    QObject::connect(c.Text5, &TextBox::DoubleClicked, transport,
                     [transport, box = c.Text5] { transport->PlayPath(FilePath::FromText(box->text())); });

    // A double-click in the queue starts the entry with the full display,
    // then the list layout takes over from the browse layout.
    const LayoutControls layout{c.Drive1, c.Dir1, c.File1, c.List1, c.Combo1, c.Check5, c.Command21};
    // StartFromFileList runs before the layout switch, so the entry has already started when the
    // list layout is shown.
    QObject::connect(c.File1, &FileListBox::DoubleClicked, transport, [transport, layout] {
        transport->StartFromFileList();
        ShowFileListLayout(layout);
    });
}

// The exit callback looks up form.Desk().exitNow on each call. A hook that is replaced later is
// therefore still used, and an empty hook makes end of track close nothing.
void WireEndOfTrack(Form2& form, Transport* transport)
{
    Form2Controls& c = form.Controls();
    Form2Menu& m = form.Menu();

    auto* end = new EndOfTrack(
        {c.File1, c.List1, c.Label4, c.Label2, c.Check1, c.Check2, c.Check3, c.Check4}, *transport, form.Engine(),
        [&form] {
            if (form.Desk().exitNow)
                form.Desk().exitNow();
        },
        &form);
    end->setObjectName(QStringLiteral("EndOfTrack"));
    // Both engine signals go to the one EndOfTrack, so it sees both a stream that ends and a file
    // that is joined.
    QObject::connect(&form.Engine(), &MediaEngine::EndOfStream, end, &EndOfTrack::OnEndOfStream);
    QObject::connect(&form.Engine(), &MediaEngine::FileJoined, end, &EndOfTrack::OnFileJoined);
    // Stored so that WirePlaylist can connect the playlist's Searched signal to Publish; if this
    // entry is still empty when the playlist is wired, that link is left out.
    form.Commands().endOfTrack = end;

    // The options own the check boxes, their buttons and the matching popup items. Menu items and
    // buttons call separate Toggle slots for the same option.
    auto* options = new PlayOptions({c.Check1, c.Check2, c.Check3, c.Check4, c.Command17, c.Command18,
                                     m.mnupopupoptionsrepeat, m.mnupopupoptionsshufle, m.mnupopupoptionsturnoff,
                                     m.mnupopupoptionsupplaylist},
                                    &form);
    options->setObjectName(QStringLiteral("PlayOptions"));
    ConnectTriggers(
        {
            {m.mnupopupoptionsrepeat, Run(options, &PlayOptions::ToggleRepeatItem)},
            {m.mnupopupoptionsshufle, Run(options, &PlayOptions::ToggleShuffleItem)},
            {m.mnupopupoptionsturnoff, Run(options, &PlayOptions::ToggleTurnOffItem)},
            {m.mnupopupoptionsupplaylist, Run(options, &PlayOptions::ToggleUpItem)},
            {c.Command18, Run(options, &PlayOptions::ToggleRepeatButton)},
            {c.Command17, Run(options, &PlayOptions::ToggleShuffleButton)},
        },
        options);
}

void WireQueueKeys(Form2& form, Transport* transport)
{
    Form2Controls& c = form.Controls();
    MediaEngine& engine = form.Engine();

    // "1" and "2" run the seek of the seek buttons: ten seconds, refused by
    // the engine outside the clip.
    Seeking* seeking = form.Commands().seeking;
    // The four callbacks are, in order, play selected, next track, seek back and seek forward.
    // Each one captures only the pointer, not the form.
    auto* keys = new FileListKeys(engine,
                                  {[transport] { transport->PlaySelected(); }, [transport] { transport->NextTrack(); },
                                   [seeking] { seeking->SeekBack(); }, [seeking] { seeking->SeekForward(); }},
                                  &form);
    keys->setObjectName(QStringLiteral("FileListKeys"));
    QObject::connect(c.File1, &FileListBox::KeyTyped, keys, &FileListKeys::OnKeyTyped);

    auto* search = new QueueSearch(c.Text1, c.File1, &form);
    search->setObjectName(QStringLiteral("QueueSearch"));
    // Clicks and focus loss in Text1 go to the search; pressing Return there plays the selected
    // entry instead.
    QObject::connect(c.Text1, &TextBox::Clicked, search, &QueueSearch::OnClicked);
    QObject::connect(c.Text1, &TextBox::FocusLost, search, &QueueSearch::OnFocusLost);
    QObject::connect(c.Text1, &QLineEdit::returnPressed, transport, &Transport::PlaySelected);
}

}  // namespace

void WirePlayback(Form2& form)
{
    Form2Controls& c = form.Controls();
    auto* transport = new Transport({c.File1, c.List1, c.Label1, c.Playing, c.Total, c.Label4, c.Label2, c.Text1},
                                    form.Engine(), &form);
    transport->setObjectName(QStringLiteral("Transport"));
    // The transport is stored before the helpers run. The browser and playlist wiring read this
    // entry later and skip their queue links when it is empty.
    form.Commands().transport = transport;
    // A new song is told to a screen reader once, as it starts.
    auto* announcer = new Announcer(&form);
    // The announcer only repeats the transport's SongShown signal.
    QObject::connect(transport, &Transport::SongShown, announcer, &Announcer::Announce);

    WireTransport(form, transport);
    WireEndOfTrack(form, transport);
    WireQueueKeys(form, transport);
}

}  // namespace corvan
