/*
 * Two structs of raw pointers, one per control and one per menu entry of the main window, that
 * start null and are filled as Form2 builds itself: buildControls walks the design table and
 * stores each new widget through the row's pointer-to-member slot, and buildMenu does the same for
 * the menu table. A field's declared type picks the class that Create makes, so retyping a field
 * changes the widget built, and a field is filled only when a table row names it. Each widget is
 * made with the form as its Qt parent.
 */
#pragma once

#include "browser/dir_list_box.h"
#include "browser/drive_list_box.h"
#include "browser/file_list_box.h"
#include "playlist/list1.h"
#include "shell/seek_bar.h"
#include "shell/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>

namespace corvan {

// Every control of the main window, by its design name. Form2 creates them
// from the design table (form2_design.cpp); the subsystems work on them.
struct Form2Controls {
    // top band: play options, balance, hot spots
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check4 = nullptr;
    // Option3, Option2 and Option1 share the form as parent, so Qt's automatic exclusivity lets
    // only one be checked at a time; Load checks Option2, the one captioned C.
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option1 = nullptr;
    ClickLabel* Image4 = nullptr;
    ClickLabel* Image3 = nullptr;

    // player and lists
    SeekBar* MediaPlayer1 = nullptr;
    ClickLabel* hide = nullptr;
    // buildControls skips this one by name when it makes combo boxes editable; it is filled from
    // start.drives and shown at start.mountPoint instead.
    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    FileListBox* File1 = nullptr;
    // Starts hidden over File1's rectangle. Its design text is not empty, so ApplyText replaces
    // its entries with the single one made from that text; selection is single.
    PlaylistBox* List1 = nullptr;
    TextBox* Text1 = nullptr;
    ClickLabel* Label15 = nullptr;
    ClickLabel* Total = nullptr;
    ClickLabel* Playing = nullptr;
    ClickLabel* Label1 = nullptr;
    ClickLabel* Label11 = nullptr;
    // Editable with NoInsert, so typed text never joins the list; Load adds the five patterns and
    // sets the edit text.
    QComboBox* Combo1 = nullptr;
    PictureButton* Command21 = nullptr;
    QCheckBox* Check5 = nullptr;
    ClickLabel* Label23 = nullptr;
    // Range 0 to 10, starting at 0, the same range and start Slider1 gets.
    UpDown* UpDown1 = nullptr;
    TextBox* Text5 = nullptr;

    // the button row
    PictureButton* Command22 = nullptr;
    PictureButton* Command12 = nullptr;
    PictureButton* Command13 = nullptr;
    PictureButton* Command14 = nullptr;
    PictureButton* Command15 = nullptr;
    PictureButton* Command16 = nullptr;
    PictureButton* Command19 = nullptr;
    PictureButton* Command20 = nullptr;
    PictureButton* Command11 = nullptr;
    PictureButton* Command23 = nullptr;
    PictureButton* Command9 = nullptr;
    PictureButton* Command10 = nullptr;

    // outside the client area
    PictureButton* Command17 = nullptr;
    PictureButton* Command18 = nullptr;
    ClickLabel* Label7 = nullptr;
    ClickLabel* Label9 = nullptr;
    ClickLabel* Label10 = nullptr;
    ClickLabel* Label8 = nullptr;
    ClickLabel* Label19 = nullptr;
    ClickLabel* Label12 = nullptr;
    ClickLabel* Label13 = nullptr;
    ClickLabel* Label6 = nullptr;
    ClickLabel* Label2 = nullptr;
    ClickLabel* Label4 = nullptr;
    QSlider* Slider1 = nullptr;

    // accelerator buttons, there for their Alt keys
    QPushButton* Command8 = nullptr;
    // Each design text holds an &, which gives the button its Alt-key shortcut.
    QPushButton* Command6 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Stop = nullptr;
    QPushButton* Open = nullptr;
};

// The popup menu `mnupopup` and its items, by their design names.
struct Form2Menu {
    // Made first in buildMenu; every menu row with no parent is added to it.
    QMenu* mnupopup = nullptr;

    // Set when its Submenu row is built; rows naming it as parent read it then, so that row must
    // come first in the menu table.
    QMenu* mnuplaystatus = nullptr;
    QAction* mnupopupplay = nullptr;
    QAction* mnupopupstop = nullptr;
    QAction* mnusep5 = nullptr;
    QAction* mnupopupfarward = nullptr;
    QAction* mnupopuprewind = nullptr;
    QAction* mnupopuppause = nullptr;
    QAction* mnupopupresume = nullptr;
    QAction* mnuspe4 = nullptr;
    QAction* mnupopupnext = nullptr;
    QAction* mnupopupprevious = nullptr;
    QAction* mnusep = nullptr;
    QMenu* mnupopupcd = nullptr;
    QAction* mnupopupeject = nullptr;
    QAction* mnupopupclose = nullptr;
    QMenu* mnupopupspeed = nullptr;
    QAction* mnupopup25 = nullptr;
    QAction* mnupopup50 = nullptr;
    QAction* mnusep7 = nullptr;
    QAction* mnupopup100 = nullptr;
    QAction* mnusep6 = nullptr;
    QAction* mnupopup150 = nullptr;
    QAction* mnupopup200 = nullptr;
    QMenu* mnupopupplaylist = nullptr;
    QAction* mnupopupsavelist = nullptr;
    QAction* mnupopuploadlist = nullptr;
    QAction* mnupopupoptionsrepeat = nullptr;
    QAction* mnupopupoptionsshufle = nullptr;
    QAction* mnupopupoptionsturnoff = nullptr;
    QAction* mnupopupoptionsupplaylist = nullptr;
    QMenu* mnupopupvolume = nullptr;
    QAction* mnupopupoptionsmute = nullptr;
    QAction* mnupopupvolumeinc = nullptr;
    QAction* mnupopupvolumedec = nullptr;
    QAction* mnupopubalanceleft = nullptr;
    QAction* mnupopupbalancecenter = nullptr;
    QAction* mnupopupbalanceright = nullptr;
    // Beside the design's items: songs at one loudness, on at start.
    QAction* mnusep8 = nullptr;
    QAction* mnupopuploudness = nullptr;
    QAction* mnusep1 = nullptr;
    QAction* mnupopupabout = nullptr;
    QAction* mnumail = nullptr;
    QAction* mnupopupreadme = nullptr;
    QAction* mnupopuptag = nullptr;
    QAction* mnusep2 = nullptr;
    QAction* mnupopupexit = nullptr;
};

}  // namespace corvan
