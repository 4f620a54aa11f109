/*
 * Keeps the focus mark, a dotted frame, to focus that came from the keyboard, and adds small
 * widgets that turn mouse and key input into their own signals. FollowFocusReasons installs an
 * application-wide filter that sets the window's WA_KeyboardFocusChange attribute from the reason
 * of each focus arrival. ShowsFocusMark reads that attribute, and each widget's paintEvent calls
 * DrawFocusMark after its own drawing. UpDown also moves its arrows in by a pixel while the mark
 * shows.
 */
#include "shell/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvan {

bool ShowsFocusMark(const QWidget* widget)
{
    // The window's mark follows the way the focus came (FollowFocusReasons);
    // a widget repaints itself as it takes or loses the focus.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

namespace {

class FocusReasons : public QObject {
public:
    explicit FocusReasons(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        // The filter is on the whole application because focus arrives at child widgets, not at
        // the window; as the window's child, this object lasts as long as the window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != window_)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Window activation and a closing popup only give the focus back where it was, so they
        // leave the mark as it stood; a click or any other reason clears it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            window_->setAttribute(Qt::WA_KeyboardFocusChange,
                                  reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        // The filter only watches: the focus event always goes on to its widget.
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void FollowFocusReasons(QWidget* window)
{
    // Each call adds one more filter; the window owns it.
    new FocusReasons(window);
}

void DrawFocusMark(QWidget* widget, int inset)
{
    if (!ShowsFocusMark(widget))
        return;
    QPainter painter(widget);
    QPen pen(QColor(0xC0, 0xC0, 0xC0));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // The frame ends `inset` pixels in from every edge; the extra -1 on the right and bottom
    // allows for the outline covering one pixel past the rectangle's width and height.
    painter.drawRect(widget->rect().adjusted(inset, inset, -1 - inset, -1 - inset));
}

namespace {

bool IsPress(const QKeyEvent* event)
{
    // With any modifier held, the key is not a press and goes to the base class.
    return event->modifiers() == Qt::NoModifier
           && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

}  // namespace

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    if (focusPolicy() != Qt::NoFocus && IsPress(event)) {
        event->accept();
        Q_EMIT Clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    DrawFocusMark(this);
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Every button is reported through Pressed, so a right press can open the menu, but only a
    // left press can become a click.
    armed_ = event->button() == Qt::LeftButton;
    Q_EMIT Pressed(event->buttons(), event->globalPosition().toPoint());
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release, both on the label; dragging off the label
    // before the release cancels it.
    const bool click = armed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    armed_ = false;
    event->accept();
    if (click)
        Q_EMIT Clicked();
}

// A click takes the focus, as a button's click does: the search box left
// that way puts its prompt back.
PictureButton::PictureButton(QWidget* parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// The picture is the whole face: the style draws no focus frame over it,
// only the skin's own mark once Tab brought the focus.
void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this flag the style would draw its own focus frame over the picture.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.end();
    DrawFocusMark(this);
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Space is the button's own; Enter presses it too, as in a dialog.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // animateClick shows the button pressed for a moment and then emits clicked, as Space
        // does.
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    Q_EMIT Entered();
    QPushButton::enterEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // Clicked is emitted after the line edit's own handling, so the cursor is already placed when
    // listeners run.
    if (event->button() == Qt::LeftButton)
        Q_EMIT Clicked();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT FocusLost();
}

UpDown::UpDown(QWidget* parent)
    : QWidget(parent)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    // The control takes the focus as one; its arrows are for the pointer.
    up_->setFocusPolicy(Qt::NoFocus);
    down_->setFocusPolicy(Qt::NoFocus);
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, [this] { SetValue(value_ + 1); });
    connect(down_, &QToolButton::clicked, this, [this] { SetValue(value_ - 1); });
}

void UpDown::SetValue(int value)
{
    // The value is clamped to the range; a value that ends up unchanged emits nothing, so a step
    // past either end is silent.
    value = qBound(min_, value, max_);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT Changed(value_);
}

void UpDown::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Left) {
        // Up and Right step by +1, Down and Left by -1, through SetValue's clamp.
        SetValue(value_ + (key == Qt::Key_Up || key == Qt::Key_Right ? 1 : -1));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpDown::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showFocus();
}

void UpDown::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocus();
}

void UpDown::showFocus()
{
    // The mark depends on the focus, so both focus events call this; a one-pixel margin keeps the
    // arrows off the frame.
    const int inset = ShowsFocusMark(this) ? 1 : 0;
    layout()->setContentsMargins(inset, inset, inset, inset);
}

void UpDown::paintEvent(QPaintEvent*)
{
    // Only the mark is painted here: the arrow buttons paint themselves.
    DrawFocusMark(this, 0);
}

void UpDown::SetRange(int min, int max)
{
    min_ = min;
    max_ = max;
    // Narrowing the range re-clamps the value without emitting Changed.
    value_ = qBound(min_, value_, max_);
}

}  // namespace corvan
