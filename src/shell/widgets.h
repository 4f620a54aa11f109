#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QFocusEvent;
class QToolButton;

namespace corvan {

class MediaEngine;

// Whether `widget` shows the focus mark: it has the focus, and the focus
// last moved by the keyboard (Tab, Shift+Tab); a click that takes the focus
// draws nothing new.
bool ShowsFocusMark(const QWidget* widget);
// Keeps `window`'s mark of a keyboard focus change (which Qt sets when Tab
// moves the focus but does not clear when a click does) true to the way the
// focus last came.
void FollowFocusReasons(QWidget* window);
// The focus mark in the skin's style, when it shows: a dotted light frame
// `inset` pixels inside the widget's edge.
void DrawFocusMark(QWidget* widget, int inset = 1);

// A label that is also a button: a left click on it emits Clicked, any
// press reports its buttons (right presses open the popup menu). One that
// takes the focus (Tab) is pressed by Space and Enter too.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // As a left click would (a screen reader's press).
    void Click() { Q_EMIT Clicked(); }

Q_SIGNALS:
    void Clicked();
    void Pressed(Qt::MouseButtons buttons, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool armed_ = false;
};

// A flat button showing one small picture; pointing at it emits Entered.
// Space and Enter press it when it has the focus.
class PictureButton : public QPushButton {
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void Entered();

protected:
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A text box that reports clicks, double-clicks and the loss of focus.
class TextBox : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void Clicked();
    void DoubleClicked();
    void FocusLost();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A spin control: an up and a down arrow, no text field, value Min..Max.
// With the focus, the arrow keys step it; the arrows then stand a pixel in
// from its edge, where the focus mark shows.
class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    int Value() const { return value_; }
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    void SetValue(int value);
    void SetRange(int min, int max);

Q_SIGNALS:
    void Changed(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showFocus();

    QToolButton* up_;
    QToolButton* down_;
    int value_ = 0;
    int min_ = 0;
    int max_ = 10;
};

}  // namespace corvan
