/*
 * Tests for how the main window starts and how it can be used without a mouse. Startup tests check
 * the state after loading: engine volume, pattern choices, balance choice, timers, window size,
 * visibility, control positions, unique names, the popup menu tree, a single unload signal, the
 * AfterExposed next step, and that pictures and faces read ahead are the ones shown. Accessibility
 * tests look up each control's interface and check its role, name and actions, then act through it
 * and watch the fake engine's calls. The keyboard test tabs through the shown window and checks
 * the focus order, then presses Space, Enter and the Menu key.
 */
#include "form2_harness.h"
#include "shell/after_exposed.h"
#include "shell/faces_ahead.h"
#include "shell/form2_design.h"
#include "shell/skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace corvan::test {
namespace {

// Lists a menu's captions in order, with "-" standing for each separator.
QStringList Captions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST(Form2StartUp, LoadSetsVolumePatternChoicesBalanceAndTimers)
{
    Form2Harness h;
    // The volume is set once at load, so the engine has recorded exactly one Volume call.
    EXPECT_EQ(h.engine.Volume(), -2500);
    EXPECT_EQ(h.engine.callsOf(QStringLiteral("Volume")), QStringList{QStringLiteral("-2500")});

    QStringList items;
    for (int i = 0; i < h.c().Combo1->count(); ++i)
        items << h.c().Combo1->itemText(i);
    // Five patterns are offered, and *.MP3 is the one shown at start.
    EXPECT_EQ(items, (QStringList{u"*.WMA"_qs, u"*.MID"_qs, u"*.WMV"_qs, u"*.MP3"_qs, u"*.WAV"_qs}));
    EXPECT_EQ(h.c().Combo1->currentText(), u"*.MP3"_qs);

    EXPECT_TRUE(h.c().Option2->isChecked());
    EXPECT_FALSE(h.c().Option1->isChecked());
    EXPECT_FALSE(h.c().Option3->isChecked());

    EXPECT_TRUE(h.form->Timer1().isActive());
    EXPECT_EQ(h.form->Timer1().interval(), 500);
    EXPECT_TRUE(h.form->Timer2().isActive());
}

TEST(Form2StartUp, ATypedPatternIsNotAddedToTheChoices)
{
    Form2Harness h;
    QComboBox* combo = h.c().Combo1;
    combo->lineEdit()->selectAll();
    // The text is typed over the selected pattern; Return must not add it as a sixth choice.
    QTest::keyClicks(combo->lineEdit(), u"*.OGG"_qs);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentText(), u"*.OGG"_qs);
}

TEST(Form2StartUp, WindowAndStartingVisibility)
{
    Form2Harness h;
    EXPECT_EQ(h.form->windowTitle(), u"Corvan Media Player"_qs);
    EXPECT_EQ(h.form->size(), QSize(439, 482));
    EXPECT_TRUE(h.form->windowFlags() & Qt::FramelessWindowHint);

    h.form->show();
    // File1, Drive1 and Dir1 show at start; the playlist, the pattern box, Check5 and the Find
    // Media button start hidden.
    for (QWidget* shown :
         {static_cast<QWidget*>(h.c().File1), static_cast<QWidget*>(h.c().Drive1), static_cast<QWidget*>(h.c().Dir1)})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    for (QWidget* hidden : {static_cast<QWidget*>(h.c().List1), static_cast<QWidget*>(h.c().Combo1),
                            static_cast<QWidget*>(h.c().Check5), static_cast<QWidget*>(h.c().Command21)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();

    // Captions that other commands compare or replace.
    EXPECT_EQ(h.c().Label2->text(), u"Label2"_qs);
    EXPECT_EQ(h.c().Label4->text(), u"Label4"_qs);
    EXPECT_EQ(h.c().Playing->text(), u" Playing"_qs);
    EXPECT_EQ(h.c().Text1->text(), u"Search Song in Playlist"_qs);
    // The playlist holds one line at start, and File1 starts with nothing selected.
    EXPECT_EQ(h.c().List1->count(), 1);
    EXPECT_TRUE(h.c().Check5->isChecked());
    EXPECT_EQ(h.c().File1->ListIndex(), -1);
}

TEST(Form2StartUp, ControlsSitAtTheirPlacesInPixels)
{
    Form2Harness h;
    // twips / 15, including controls that lie outside the client area
    EXPECT_EQ(h.c().File1->geometry(), QRect(170, 64, 210, 288));
    EXPECT_EQ(h.c().Command13->geometry(), QRect(110, 456, 25, 21));
    EXPECT_EQ(h.c().Label11->geometry(), QRect(408, 408, 17, 17));
    EXPECT_EQ(h.c().Stop->geometry(), QRect(336, 560, 57, 25));
    // Some controls lie wholly outside the window's client rectangle and must not overlap it.
    const QRect client = h.form->rect();
    for (QWidget* outside : {static_cast<QWidget*>(h.c().Label7), static_cast<QWidget*>(h.c().Slider1),
                             static_cast<QWidget*>(h.c().Command2), static_cast<QWidget*>(h.c().Command17)})
        EXPECT_FALSE(client.intersects(outside->geometry())) << outside->objectName().toStdString();
}

TEST(Form2StartUp, EveryControlHasItsOwnName)
{
    Form2Harness h;
    QSet<QString> names;
    int count = 0;
    // Only direct children with a name are counted, and menus are skipped; a repeated name fails
    // on its second sighting.
    for (QWidget* w : h.form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName().isEmpty() || qobject_cast<QMenu*>(w))
            continue;
        ++count;
        EXPECT_FALSE(names.contains(w->objectName())) << w->objectName().toStdString();
        names.insert(w->objectName());
    }
    EXPECT_EQ(count, 61 + 1) << "the design's controls and the screen reader's announcer";
}

TEST(Form2StartUp, PopupMenuTreeInOrderWithNoMarks)
{
    Form2Harness h;
    EXPECT_EQ(Captions(h.m().mnupopup),
              (QStringList{u"Play Status"_qs, u"-"_qs, u"&Next"_qs, u"&Previous"_qs, u"-"_qs, u"&CD"_qs, u"&Speed"_qs,
                           u"Play List"_qs, u"Volume"_qs, u"-"_qs, u"&About"_qs, u"Email Me"_qs, u"Read Me"_qs,
                           u"Tag Info "_qs, u"-"_qs, u"&Exit"_qs}));
    EXPECT_EQ(Captions(h.m().mnuplaystatus), (QStringList{u"&Play"_qs, u"&Stop"_qs, u"-"_qs, u"Farward"_qs,
                                                          u"Rewind"_qs, u"&Pause"_qs, u"&Resume"_qs}));
    EXPECT_EQ(Captions(h.m().mnupopupspeed),
              (QStringList{u"-25"_qs, u"-50"_qs, u"-"_qs, u"100"_qs, u"-"_qs, u"+150"_qs, u"+200"_qs}));
    EXPECT_EQ(Captions(h.m().mnupopupplaylist), (QStringList{u"Save List"_qs, u"Load List"_qs, u"&Repeat"_qs,
                                                             u"Shufle"_qs, u"Off After Song"_qs, u"Up Play List"_qs}));
    EXPECT_EQ(Captions(h.m().mnupopupvolume),
              (QStringList{u"&Mute"_qs, u"Up"_qs, u"Down"_qs, u"Balance Left"_qs, u"Balance Center"_qs,
                           u"Balance Right"_qs, u"-"_qs, u"Same &Loudness"_qs}));
    EXPECT_EQ(Captions(h.m().mnupopupcd), (QStringList{u"&Eject"_qs, u"&Close"_qs}));
    // No action starts checked or with a keyboard shortcut.
    for (QAction* a : h.form->findChildren<QAction*>()) {
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    }
}

TEST(Form2StartUp, UnloadIsAnnouncedOnce)
{
    Form2Harness h;
    QSignalSpy unloading(h.form.get(), &Form2::Unloading);
    h.form->show();
    // The second close must not signal Unloading again; Timer2 is stopped after the close.
    h.form->close();
    h.form->close();
    EXPECT_EQ(unloading.count(), 1);
    EXPECT_FALSE(h.form->Timer2().isActive());
}

TEST(Form2StartUp, NextStepRunsOnceWhenTheWindowIsOnTheScreen)
{
    QWidget shown;
    shown.resize(50, 50);
    shown.show();
    int shownRuns = 0;
    // The step runs on the window's first exposure; the 5000 ms fallback cannot be what ran it,
    // since the test waits at most 3000 ms.
    AfterExposed(
        shown, [&] { ++shownRuns; }, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownRuns > 0; }, 3000)) << "the exposure, not the fallback";
    // Hiding and showing again must not run the step a second time.
    shown.hide();
    shown.show();
    QTest::qWait(50);
    EXPECT_EQ(shownRuns, 1);

    // A window that never reaches the screen still gets its next step.
    QWidget never;
    int neverRuns = 0;
    QElapsedTimer clock;
    clock.start();
    // This window is never shown, so only the 100 ms fallback can run the step; the test allows 10
    // ms of timer slack.
    AfterExposed(
        never, [&] { ++neverRuns; }, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return neverRuns > 0; }, 3000));
    EXPECT_GE(clock.elapsed(), 90);
    // Waiting a further 150 ms shows the fallback fires only once.
    QTest::qWait(150);
    EXPECT_EQ(neverRuns, 1);
}

// The buttons' pictures are read on the thread that reads the skin, before
// the window exists: every picture button of the design gets its file from
// there, and the window shows what was read, not a second reading.
TEST(Form2StartUp, ButtonPicturesReadAheadAreTheOnesShown)
{
    const QStringList names = PictureButtonNames();
    EXPECT_EQ(names.size(), 15);
    // The pictures are read on another thread, and get() waits for the result.
    ButtonPictureFiles read = std::async(std::launch::async, [&] {
                                  return ReadButtonPictures(names, {QStringLiteral(CORVAN_ASSETS_DIR)});
                              }).get();
    ASSERT_EQ(read.size(), names.size());
    for (const QString& name : names)
        EXPECT_TRUE(read.value(name).picture) << name.toStdString() << ": " << read.value(name).reason.toStdString();

    QImage red(22, 17, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The map is changed before the window is built: a red image for Command13, a failed read for
    // Command14, and Command12 left as read.
    read[QStringLiteral("Command13")].picture = red;
    read[QStringLiteral("Command13")].densePath.clear();
    read[QStringLiteral("Command14")] = ReadButtonPicture(QStringLiteral("NoSuchButton"),
                                                          {QStringLiteral(CORVAN_ASSETS_DIR)});
    FakeMediaEngine engine;
    Form2 form(engine, Desktop{}, ReadFolderView(FilePath::FromBytes(".")), read);
    const QImage shown = form.Controls().Command13->icon().pixmap(QSize(22, 17), 1.0).toImage();
    // The red pixel at the icon's centre shows the window used the picture it was handed.
    EXPECT_EQ(shown.pixelColor(11, 8), QColor(Qt::red));
    EXPECT_TRUE(form.Controls().Command14->icon().isNull()) << "a picture that could not be read leaves it plain";
    EXPECT_FALSE(form.Controls().Command12->icon().isNull());
}

// The faces are loaded ahead by drawing out of sight: the window and its
// controls are the same after it, down to the pixel.
TEST(Form2StartUp, FacesLoadedAheadLeaveTheWindowAsItWas)
{
    FakeMediaEngine engine;
    Form2 form(engine, Desktop{}, ReadFolderView(FilePath::FromBytes(CORVAN_ASSETS_DIR)), {});
    form.show();
    // A grab before and after loading the faces must match pixel for pixel, and the search box
    // text must not change.
    const QImage before = form.grab().toImage();
    const QString search = form.Controls().Text1->text();
    LoadFacesAhead(form);
    EXPECT_EQ(form.grab().toImage(), before);
    EXPECT_EQ(form.Controls().Text1->text(), search);
}

}  // namespace
}  // namespace corvan::test

namespace corvan::test {
namespace {

// What a screen reader finds: every control a person acts on has its role,
// a name and an action, and acting through it runs the control's command.
TEST(Form2Accessibility, ControlsHaveRolesNamesAndActions)
{
    Form2Harness h;
    Form2Controls& c = h.c();
    // Each row gives a control, its expected role and its name; only the roles that act are
    // checked for action names.
    const struct {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    } controls[] = {
        {c.Command13, QAccessible::Button, u"Play Track"_qs},
        {c.Command14, QAccessible::Button, u"Pause Track"_qs},
        {c.Command23, QAccessible::Button, u"Seek Farward 10 Sec"_qs},
        {c.Command11, QAccessible::Button, u"Next Track"_qs},
        {c.Command21, QAccessible::Button, u"Find Media"_qs},
        {c.Image4, QAccessible::Button, u"Minimize"_qs},
        {c.Image3, QAccessible::Button, u"Close"_qs},
        {c.Label11, QAccessible::CheckBox, u"Mute"_qs},
        {c.Label7, QAccessible::Button, u"Play"_qs},
        {c.Check3, QAccessible::CheckBox, u"Shufle"_qs},
        {c.Option3, QAccessible::RadioButton, u"L"_qs},
        {c.Slider1, QAccessible::Slider, u"Volume"_qs},
        {c.UpDown1, QAccessible::SpinBox, u"Volume"_qs},
        {c.File1, QAccessible::List, u"Files"_qs},
        {c.Dir1, QAccessible::List, u"Folders"_qs},
        {c.List1, QAccessible::List, u"Playlist"_qs},
        {c.Text1, QAccessible::EditableText, u"Search Song in Playlist"_qs},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.widget->objectName().toStdString());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control.widget);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), control.role);
        EXPECT_EQ(a->text(QAccessible::Name), control.name);
        if (control.role == QAccessible::Button || control.role == QAccessible::CheckBox
            || control.role == QAccessible::RadioButton || control.role == QAccessible::SpinBox) {
            EXPECT_FALSE(a->actionInterface()->actionNames().isEmpty());
        }
    }
    // Labels that show state keep their captions.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.Label1)->text(QAccessible::Name), u"Corvan Media Player"_qs);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.Label8)->text(QAccessible::Description), u"Stop Track"_qs);

    // Acting: a picture button, a label that acts as one, the mute toggle
    // and the spin control.
    h.engine.calls.clear();
    QAccessible::queryAccessibleInterface(c.Command14)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The engine call is waited for up to 2000 ms because the press is animated and the command
    // runs afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.engine.calls.isEmpty(); }, 2000)) << "a button's press is animated";
    EXPECT_EQ(h.engine.calls, QStringList{u"Pause"_qs});
    h.engine.calls.clear();
    QAccessible::queryAccessibleInterface(c.Label7)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(h.engine.calls.contains(u"Play"_qs));
    QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(c.Label11);
    EXPECT_FALSE(mute->state().checked);
    // The toggle action mutes the engine, and the mute control then reports itself as checked.
    mute->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(h.engine.Mute());
    EXPECT_TRUE(mute->state().checked);
    // The clock reads its time as its value.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.Label15)->text(QAccessible::Value), c.Label15->text());

    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(c.UpDown1);
    // The increase action raises the value by exactly one.
    const int before = c.UpDown1->Value();
    spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(spin->valueInterface()->currentValue().toInt(), before + 1);
}

}  // namespace
}  // namespace corvan::test

namespace corvan::test {
namespace {

// The keyboard alone: Tab walks what shows in reading order, Space and
// Enter press, the Menu key opens the popup menu.
TEST(Form2Keyboard, TabWalksTheWindowInReadingOrderAndKeysPress)
{
    Form2Harness h;
    Form2Controls& c = h.c();
    // Focus and Tab only work in the active window, so the test waits for activation first.
    h.form->show();
    h.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.form.get()));
    QStringList walked;
    // Sixty Tab presses go past the 26 stops, so the walk wraps round; the order is compared
    // starting at the first Image4, wherever focus began.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : h.form.get(), Qt::Key_Tab);
        QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Tab enters the balance's radio group once; the arrows move in it.
        walked << (name.startsWith(u"Option") ? u"Option"_qs : name);
    }
    const QStringList order{u"Image4"_qs,    u"Image3"_qs,    u"Check1"_qs,       u"Check3"_qs,    u"Check2"_qs,
                            u"Check4"_qs,    u"Option"_qs,    u"MediaPlayer1"_qs, u"Drive1"_qs,    u"Dir1"_qs,
                            u"File1"_qs,     u"Text1"_qs,     u"Label11"_qs,      u"Command22"_qs, u"Command12"_qs,
                            u"Command13"_qs, u"Command14"_qs, u"Command15"_qs,    u"Command16"_qs, u"Command19"_qs,
                            u"Command20"_qs, u"Command11"_qs, u"Command23"_qs,    u"Command9"_qs,  u"Command10"_qs,
                            u"UpDown1"_qs};
    const qsizetype first = walked.indexOf(order.front());
    ASSERT_GE(first, 0) << walked.join(u' ').toStdString();
    EXPECT_EQ(walked.mid(first, order.size()), order) << walked.join(u' ').toStdString();

    // Space presses the focused picture button, Enter the mute square.
    c.Command14->setFocus(Qt::TabFocusReason);
    h.engine.calls.clear();
    // A Space press on the focused button calls Pause at once, with no wait.
    QTest::keyClick(c.Command14, Qt::Key_Space);
    EXPECT_EQ(h.engine.calls, QStringList{u"Pause"_qs});
    c.Label11->setFocus(Qt::TabFocusReason);
    // Return on the focused mute control turns mute on.
    QTest::keyClick(c.Label11, Qt::Key_Return);
    EXPECT_TRUE(h.engine.Mute());

    // The popup menu opens at the focused control.
    QTest::keyClick(c.Label11, Qt::Key_Menu);
    // The popup menu appears through the event loop, so the test waits up to 2000 ms for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.m().mnupopup->isVisible(); }, 2000));
    h.m().mnupopup->hide();
}

}  // namespace
}  // namespace corvan::test
