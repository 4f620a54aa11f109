/*
 * SeekBar draws the engine's position as a groove with a filled part and a round thumb, and turns
 * clicks, drags and the Left and Right keys into calls to the engine's SetCurrentPosition. It
 * keeps no copy of the position: thumbX reads the duration and position from the engine each time
 * and maps them to a pixel between the margins. paintEvent stores the pixel it drew in paintedX_,
 * so Refresh repaints only when that pixel would change.
 */
#include "shell/seek_bar.h"

#include "engine/media_engine.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvan {

namespace {
// The gap at each end of the groove, which also keeps the 4.5-pixel thumb inside the widget.
constexpr int kMargin = 6;
}

SeekBar::SeekBar(MediaEngine& engine, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
{
    setCursor(Qt::PointingHandCursor);
}

// Example: width 212 gives a span of 200; a duration of 100 s at 25 s puts the thumb at 6 + 50 =
// 56. With no clip or no span, the thumb rests at the left margin.
int SeekBar::thumbX() const
{
    const double d = engine_.Duration();
    const double p = engine_.CurrentPosition();
    const int span = width() - 2 * kMargin;
    if (d <= 0 || span <= 0)
        return kMargin;
    return kMargin + static_cast<int>(span * qBound(0.0, p / d, 1.0));
}

void SeekBar::Refresh()
{
    // paintedX_ starts at -1, which no thumb position equals, so the first Refresh always
    // repaints.
    if (thumbX() != paintedX_)
        update();
}

void SeekBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    const int mid = height() / 2;
    const QRectF groove(kMargin, mid - 2, width() - 2 * kMargin, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(groove, 2, 2);
    paintedX_ = thumbX();
    p.setBrush(QColor(0x6f, 0xa8, 0xdc));
    p.drawRoundedRect(QRectF(kMargin, mid - 2, paintedX_ - kMargin, 4), 2, 2);
    p.setBrush(QColor(0xe8, 0xe8, 0xe8));
    p.drawEllipse(QPointF(paintedX_, mid), 4.5, 4.5);
    p.end();
    DrawFocusMark(this);
}

// Left and right move ten seconds, as the seek buttons do.
void SeekBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // MoveTo clamps the result, so Left at 5 s goes to 0.
        MoveTo(Position() + (event->key() == Qt::Key_Right ? 10 : -10));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SeekBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        seekTo(event->position().toPoint().x());
}

void SeekBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        seekTo(event->position().toPoint().x());
}

double SeekBar::Position() const
{
    return engine_.CurrentPosition();
}

double SeekBar::Length() const
{
    return engine_.Duration();
}

void SeekBar::MoveTo(double seconds)
{
    const double d = engine_.Duration();
    if (d <= 0)
        return;
    engine_.SetCurrentPosition(qBound(0.0, seconds, d));
    update();
}

void SeekBar::seekTo(int x)
{
    const double d = engine_.Duration();
    const int span = width() - 2 * kMargin;
    if (d <= 0 || span <= 0)
        return;
    // Example: span 200, duration 100 s, a click at x = 106 seeks to 50 s; a point left of the
    // margin seeks to 0.
    engine_.SetCurrentPosition(d * qBound(0.0, double(x - kMargin) / span, 1.0));
    update();
}

}  // namespace corvan
