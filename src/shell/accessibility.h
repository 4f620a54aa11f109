#pragma once

#include <QWidget>

namespace corvan {

struct Form2Controls;

// What a screen reader finds of the window: every control a person can act
// on has a role, a name and its actions. Picture buttons are named by their
// tooltips, the lists, the volume controls and the boxes for what they hold,
// and the labels that act as buttons (the title's spots, the mute square,
// "Play" and its kin) are buttons, the mute square a toggle; a tooltip that
// adds to a name becomes its description. Labels that only show state keep
// their caption as their name. Nothing drawn changes.
void DescribeForAccessibility(Form2Controls& c);
// The part of it that comes before any control is made: how the window's
// own kinds of control answer a screen reader.
void InstallAccessibility();

// Tells a screen reader of a new song: a notification, which screen
// readers speak as it shows. It takes no room on the window and draws
// nothing; the name it tells is its accessible name.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window);
    void Announce(const QString& text);
};

}  // namespace corvan
