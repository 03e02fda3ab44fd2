/*
 * Paints and drives the timeline drawing: a time axis on top, then one row per Timeline lane with
 * a names column, a plot of the lane's changes and the values at the cursor. TimeView maps times
 * to plot pixels; Relayout rebuilds the rows from the lanes, and Reloaded, Grew and SetMachineStep
 * keep the view, the cursor and the machine marker in step with the run. Mouse, wheel, key and
 * gesture input zoom, pan, focus rows, move the cursor and ask for travel. Changes repaint only
 * the columns or regions they touch where they can.
 */
#include "desktop/timeline/timeline_canvas.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "machine/port_map.h"
#include "word/word_text.h"

namespace tavrin {

QString TimelineQText(TimelineText id) {
    const std::string_view text = TimelineTextOf(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Fills the message's placeholders with `values` through TimelineTextFilled.
QString TimelineQText(TimelineText id, std::initializer_list<std::string_view> values) {
    return QString::fromStdString(TimelineTextFilled(id, values));
}

namespace {

// What made a change, as its mark shows it: the program (OUT, a value
// written), the user (input, an answer), or the run's start.
const QColor kProgram(31, 95, 191);
const QColor kUser(224, 112, 0);
const QColor kStart(140, 140, 140);
const QColor kBusFill(236, 243, 252);
const QColor kOutline(70, 70, 70);
// kBusy fills a stretch where several changes fall too close to draw one by one.
const QColor kBusy(150, 150, 150);
// kTick draws the marks lane's single marks, kDelay its delays, and kFault an end by fault.
const QColor kTick(42, 157, 58);
const QColor kDelay(160, 106, 42);
const QColor kFault(200, 30, 30);
// kCursor draws the cursor line and the header's cursor text, kMachine the dashed line where the
// machine stands.
const QColor kCursor(208, 32, 32);
const QColor kMachine(20, 130, 120);
// kStripe tints every odd row; kGrid draws the lines under rows.
const QColor kStripe(246, 246, 246);
const QColor kGrid(232, 232, 232);
const QColor kMuted(110, 110, 110);
// A handler's span, deeper nesting darker.
const std::array<QColor, 3> kDepths{QColor(160, 192, 236), QColor(96, 146, 214),
                                    QColor(47, 99, 176)};

constexpr double kCursorStepsPerView = 50;  // Left/Right move the cursor by this part of the view
constexpr double kZoomStep = 1.5;           // + and -
constexpr double kWheelZoom = 1.25;         // a wheel notch

// Row heights in pixels; a port bit row is about half a port row, so expanded bits stay compact.
// The return after the switch is reached only by a value outside the named kinds.
int RowHeight(LaneKind kind) {
    switch (kind) {
        case LaneKind::Port:
        case LaneKind::Port0:
            return 30;
        case LaneKind::PortBit:
            return 16;
        case LaneKind::Line:
            return 28;
        case LaneKind::End:
            return 24;
        case LaneKind::Marks:
            return 26;
    }
    return 24;
}

// A port's and port 0's values are shown with what made them ("OUT 5").
bool ShowsSource(LaneKind kind) {
    return kind == LaneKind::Port || kind == LaneKind::Port0;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Tick spacing on the axis: 1, 2 or 5 times a power of ten microseconds, at
// least `least`.
double NiceStep(double least) {
    double power = 1;
    while (power * 10 <= least) power *= 10;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= least) return power * factor;
    }
    return power * 10;
}

}  // namespace

// Inputs and answers are the user's, the port's start is grey, and every other kind, such as an
// OUT, is the program's.
QColor TimelineCanvas::SourceColour(RunEventKind kind) {
    switch (kind) {
        case RunEventKind::PortInput:
        case RunEventKind::Answer:
            return kUser;
        case RunEventKind::PortStart:
            return kStart;
        default:
            return kProgram;
    }
}

QColor TimelineCanvas::TickColour() {
    return kTick;
}

TimelineCanvas::TimelineCanvas(Timeline& timeline, QWidget* parent)
    : QWidget(parent), timeline_(timeline) {
    // Strong focus lets the arrow, zoom and Space keys reach keyPressEvent after a click or a Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoveEvent comes only while a button is held, which is the only time a
    // drag pans.
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // paintEvent fills its dirty rectangle white itself, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    setAccessibleName(TimelineQText(TimelineText::CanvasName));
    setAccessibleDescription(TimelineQText(TimelineText::CanvasDescription));
    setMinimumSize(kNamesWidth + kValuesWidth + 200, kAxisHeight + 120);
    // The vertical bar is a child placed by ArrangeScrollBar and shown only when the rows outgrow
    // the area.
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    // Scrolling only moves rows, so a repaint is all it needs.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
    // Builds the rows and sizes the bar and the view's width before the first paint.
    Relayout();
}

QRect TimelineCanvas::LanesArea() const {
    // The bar's width is taken off only while it shows, so the values column moves left with it.
    const int scrollWidth = scroll_->isVisible() ? scroll_->width() : 0;
    return {0, kAxisHeight, width() - scrollWidth, std::max(0, height() - kAxisHeight)};
}

QRect TimelineCanvas::PlotRect() const {
    const QRect lanes = LanesArea();
    // The middle column between names and values, spanning the whole height, axis included; at
    // least one pixel wide.
    return {kNamesWidth, 0, std::max(1, lanes.width() - kNamesWidth - kValuesWidth), height()};
}

double TimelineCanvas::PlotX(std::int64_t timeUs) const {
    // Plot x is the view's x shifted right past the names column.
    return kNamesWidth + view_.X(timeUs);
}

double TimelineCanvas::XOf(std::int64_t timeUs) const {
    return PlotX(timeUs);
}

std::int64_t TimelineCanvas::TimeAtX(double x) const {
    // The inverse of PlotX, rounded to the nearest microsecond.
    return view_.TimeAt(x - kNamesWidth);
}

int TimelineCanvas::RowY(const Row& row) const {
    // Row tops count from just below the axis; scrolling shifts every row up by the scroll value.
    return kAxisHeight + row.top - scroll_->value();
}

void TimelineCanvas::Relayout() {
    // The focused lane is remembered rather than its index, so focus stays on it when rows appear
    // or vanish above; a lane that is gone leaves focus on the first row.
    const std::optional<LaneId> focused =
        rows_.empty() ? std::nullopt
                      : std::optional<LaneId>(rows_[static_cast<std::size_t>(focusedRow_)].lane);
    rows_.clear();
    int top = 0;
    // Rows stack in lane order, each starting at the sum of the heights above: a port, a bit row
    // and a line lane have tops 0, 30 and 46.
    for (const LaneId lane : timeline_.Lanes()) {
        const int height = RowHeight(lane.kind);
        rows_.push_back({lane, top, height});
        top += height;
    }
    contentHeight_ = top;
    focusedRow_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (focused && rows_[i].lane == *focused) focusedRow_ = static_cast<int>(i);
    }
    // The content height may have changed, so the bar's range and visibility and the view's width
    // are redone.
    ArrangeScrollBar();
    update();
}

void TimelineCanvas::ArrangeScrollBar() {
    const int area = std::max(0, height() - kAxisHeight);
    // The bar is needed only when the rows are taller than the space under the axis.
    const bool needed = contentHeight_ > area;
    scroll_->setVisible(needed);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    scroll_->setGeometry(width() - barWidth, kAxisHeight, barWidth, area);
    // The range runs to content minus area: 500 pixels of rows in a 300-pixel area scroll by up to
    // 200.
    scroll_->setRange(0, needed ? contentHeight_ - area : 0);
    scroll_->setPageStep(std::max(1, area));
    // An arrow click on the bar moves one port row, 30 pixels.
    scroll_->setSingleStep(RowHeight(LaneKind::Port));
    // Comes last because PlotRect's width depends on whether the bar, set just above, is visible.
    view_.SetWidth(PlotRect().width());
}

void TimelineCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeScrollBar();
    // While following, the whole run is refitted to the new width; otherwise the span in
    // microseconds stays and only spreads over the new width.
    if (following_) {
        Fit();
    } else {
        ViewChanged();
    }
}

void TimelineCanvas::Reloaded() {
    Relayout();
    // The run was taken back to a step and went on from there, or begins
    // anew: the cursor and the view stay where the run still is.
    const std::optional<Extent> extent = timeline_.RunExtent();
    // A cursor the user chose is let go once it lies outside the run, or when no run is left, so
    // FollowMachine can put it back on the machine.
    if (!extent || cursorUs_ < extent->firstUs || cursorUs_ > extent->lastUs) cursorChosen_ = false;
    FollowMachine();
    // With no run there is nothing to keep in view, so Fit shows the empty default instead.
    if (following_ || !extent) {
        Fit();
    } else {
        ViewChanged();
    }
}

void TimelineCanvas::Grew(std::optional<std::int64_t> oldEndUs, bool lanesChanged) {
    if (lanesChanged) Relayout();
    FollowMachine();
    // A run that begins is shown whole and followed.
    if (!oldEndUs) {
        Fit();
        return;
    }
    // Following rescales everything and new lanes move rows, so either way the whole widget
    // repaints.
    if (following_ || lanesChanged) {
        if (following_) Fit();
        update();
        return;
    }
    // Only the part from each lane's last change before the old end on can
    // look different: the changes added come after it.
    double left = PlotRect().right() + 1.0;
    const double plotLeft = PlotRect().left();
    for (const Row& row : rows_) {
        // A window just past the old end has in `before` the lane's last change up to that end,
        // whose stretch is the one that may now reach farther.
        const LaneWindow last = timeline_.Window(row.lane, *oldEndUs + 1, *oldEndUs + 2, 1);
        // A lane with no change yet repaints from the plot's left edge.
        left = std::min(left, last.before ? PlotX(last.before->timeUs) : plotLeft);
    }
    // Four pixels back take in the slant and pen of the shape drawn at that change, but never left
    // of the plot.
    left = std::max(plotLeft, left - 4);
    QRect dirty(static_cast<int>(left), 0, width() - static_cast<int>(left), height());
    // A cursor before the old end sees none of the new changes, so the values column is left out
    // of the dirty part.
    if (cursorUs_ < *oldEndUs) dirty.setRight(PlotRect().right());
    update(dirty);
}

void TimelineCanvas::SetMachineStep(std::uint64_t step) {
    // A step already shown needs no work.
    if (machineStep_ == step) return;
    machineStep_ = step;
    FollowMachine();
}

void TimelineCanvas::FollowMachine() {
    // Without a known machine step there is neither a marker nor a cursor to follow.
    if (!machineStep_) return;
    // The time of a step moves as events come that tie later times to steps.
    const std::int64_t now = timeline_.TimeOf(*machineStep_);
    if (now != machineUs_) {
        // The old marker column repaints too, or the previous dashed line would stay.
        UpdateColumn(PlotX(machineUs_));
        machineUs_ = now;
        UpdateColumn(PlotX(machineUs_));
    }
    // A cursor the user placed stays where it is; otherwise it rides on the machine's time.
    if (cursorChosen_) return;
    UpdateColumn(PlotX(cursorUs_));
    cursorUs_ = machineUs_;
    UpdateColumn(PlotX(cursorUs_));
    // The values and the header's cursor text, whose step is the machine's.
    update(QRect(PlotRect().right(), 0, width(), height()));
    emit cursorMoved(cursorUs_);
}

void TimelineCanvas::UpdateColumn(double x) {
    // Thirteen pixels centred on x, wide enough for the machine's 10-pixel mark and the pens of
    // both lines.
    update(QRect(static_cast<int>(x) - 6, 0, 13, height()));
}

void TimelineCanvas::Fit() {
    // Fitting turns following back on, so later growth refits until the user zooms or pans again.
    following_ = true;
    if (const std::optional<Extent> extent = timeline_.RunExtent()) {
        view_.Fit(extent->firstUs, extent->lastUs);
    } else {
        // No run: Fit(0, 0) clamps the span to its 20 µs minimum and centres it, start -10.
        view_.Fit(0, 0);
    }
    update();
}

void TimelineCanvas::ViewChanged() {
    // Every view change other than a fit ends here, so panning or zooming can never lose the run
    // entirely.
    if (const std::optional<Extent> extent = timeline_.RunExtent())
        view_.KeepInView(extent->firstUs, extent->lastUs);
    update();
}

void TimelineCanvas::UserMovedView() {
    // Any zoom or pan by the user stops the refits that growth and resizing would do.
    following_ = false;
    ViewChanged();
}

void TimelineCanvas::ZoomAround(double factor, double x) {
    const QRect plot = PlotRect();
    // A point outside the plot, such as a wheel over the names, is pulled to the nearest plot edge
    // before it becomes a plot x.
    x = std::clamp(x, static_cast<double>(plot.left()), static_cast<double>(plot.right()));
    view_.ZoomAround(factor, x - plot.left());
    UserMovedView();
}

void TimelineCanvas::Pan(double dx) {
    view_.Pan(dx);
    UserMovedView();
}

void TimelineCanvas::SetCursorTime(std::int64_t timeUs) {
    // Clamped to the run, so Right at the last event leaves the cursor there.
    if (const std::optional<Extent> extent = timeline_.RunExtent())
        timeUs = std::clamp(timeUs, extent->firstUs, extent->lastUs);
    // From now on FollowMachine leaves the cursor alone.
    cursorChosen_ = true;
    const double before = PlotX(cursorUs_);
    const double start = view_.Start();
    // Pans only as needed to keep the new cursor 20 pixels inside the plot.
    view_.Reveal(timeUs, 20);
    // A pan caused by the cursor ends following as a user's pan would.
    if (view_.Start() != start) following_ = false;
    const bool moved = timeUs != cursorUs_;
    cursorUs_ = timeUs;
    // A pan moves everything, so the whole widget repaints; otherwise only the old and new cursor
    // columns and the values.
    if (view_.Start() != start) {
        update();
    } else {
        UpdateColumn(before);
        UpdateColumn(PlotX(cursorUs_));
        // The values and the header's cursor text.
        update(QRect(PlotRect().right(), 0, width(), height()));
    }
    // No signal when the clamped time equals the old one, as with Right at the run's end.
    if (moved) emit cursorMoved(cursorUs_);
}

void TimelineCanvas::ToggleBits(std::size_t port) {
    // Indexes past the board's ports are ignored; expanding adds or removes bit rows, hence
    // Relayout.
    if (port >= ports::kBoardPorts) return;
    timeline_.SetExpanded(port, !timeline_.Expanded(port));
    Relayout();
}

QRect TimelineCanvas::LaneRect(LaneId lane) const {
    for (const Row& row : rows_) {
        // Widget coordinates of the lane's row; the empty rectangle when no row shows the lane.
        if (row.lane == lane) return {0, RowY(row), LanesArea().width(), row.height};
    }
    return {};
}

std::optional<std::size_t> TimelineCanvas::RowAt(int y) const {
    if (y < kAxisHeight) return std::nullopt;
    // Undoes the axis offset and the scroll, giving a y in the same terms as Row::top.
    const int top = y - kAxisHeight + scroll_->value();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (top >= rows_[i].top && top < rows_[i].top + rows_[i].height) return i;
    }
    return std::nullopt;
}

std::optional<LaneId> TimelineCanvas::LaneAt(int y) const {
    const std::optional<std::size_t> row = RowAt(y);
    if (!row) return std::nullopt;
    return rows_[*row].lane;
}

std::uint64_t TimelineCanvas::CursorStep() const {
    // At the machine, its own step: past the last event the time alone
    // cannot tell the steps apart.
    if (!cursorChosen_ && machineStep_) return *machineStep_;
    return timeline_.StepAt(cursorUs_);
}

QString TimelineCanvas::ValueAtCursor(LaneId lane) const {
    // Empty text when the lane has no value at the cursor.
    for (const LaneValue& value : timeline_.ValuesAtTime(cursorUs_)) {
        if (value.lane != lane) continue;
        // Ports show what made their value, as the values column does; other lanes and ports
        // without a change show the value.
        if (ShowsSource(lane.kind) && value.change)
            return Q(timeline_.EventText(lane, *value.change));
        return Q(timeline_.ValueText(value));
    }
    return {};
}

void TimelineCanvas::FocusRow(int index) {
    if (rows_.empty()) return;
    // Clamped, so Up on the first row and Down on the last stay put.
    index = std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
    const Row& row = rows_[static_cast<std::size_t>(index)];
    focusedRow_ = index;
    // Scrolled into view.
    const int area = std::max(0, height() - kAxisHeight);
    // Scrolls the least that shows the whole row: up to its top, or down until its bottom meets
    // the area's.
    if (row.top < scroll_->value()) {
        scroll_->setValue(row.top);
    } else if (row.top + row.height > scroll_->value() + area) {
        scroll_->setValue(row.top + row.height - area);
    }
    // Focus shows only in the names column; a scroll repaints the rest through the bar's signal.
    update(QRect(0, 0, kNamesWidth, height()));
}

// Input ---------------------------------------------------------------------

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    // Only the left button is handled here; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const std::optional<std::size_t> row = RowAt(at.y());
    // A click on a name focuses that row, and on a port's name also opens or closes its bits.
    if (at.x() < kNamesWidth) {
        if (row) {
            FocusRow(static_cast<int>(*row));
            const LaneId lane = rows_[*row].lane;
            if (lane.kind == LaneKind::Port) ToggleBits(static_cast<std::size_t>(lane.index));
        }
        return;
    }
    // A press on the values column does nothing.
    if (at.x() > PlotRect().right()) return;
    // The press point and the view's start are kept; whether it is a click or a drag is decided on
    // move and release.
    pressAt_ = at;
    pressStart_ = view_.Start();
    dragging_ = false;
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a press in the plot are ignored.
    if (!pressAt_) return;
    const QPoint at = event->position().toPoint();
    const int dx = at.x() - pressAt_->x();
    // Until the pointer has moved the platform's drag distance, the press can still become a
    // click.
    if (!dragging_ && std::abs(dx) < QApplication::startDragDistance()) return;
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    // From where the press began, so that no rounding adds up.
    view_.Pan(pressStart_ - view_.Start());
    view_.Pan(dx);
    UserMovedView();
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
    // A press that never became a drag is a click: it places the cursor and asks to travel there.
    const bool click = !dragging_;
    pressAt_.reset();
    dragging_ = false;
    unsetCursor();
    if (!click) return;
    SetCursorTime(TimeAtX(event->position().x()));
    // The request carries the clamped cursor time, not the raw time under the pointer.
    emit travelRequested(cursorUs_);
}

void TimelineCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const double x = event->position().x();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // A notch is 120; touchpads send less, more often.
        ZoomAround(std::pow(kWheelZoom, delta.y() / 120.0), x);
    } else if (event->modifiers().testFlag(Qt::ShiftModifier) || delta.x() != 0) {
        // Shift turns the vertical wheel sideways on some systems.
        const int sideways = delta.x() != 0 ? delta.x() : delta.y();
        // A notch pans a tenth of the plot: 60 pixels in a 600-pixel plot, a positive delta
        // bringing earlier times in.
        Pan(sideways / 120.0 * PlotRect().width() / 10.0);
    } else if (scroll_->isVisible()) {
        // Integer division counts whole notches: a delta of 240 scrolls two port rows, one of 60
        // scrolls none.
        scroll_->setValue(scroll_->value() - delta.y() / 120 * scroll_->singleStep());
    }
    // Accepted in every branch, so the wheel does not pass on to the parent.
    event->accept();
}

void TimelineCanvas::keyPressEvent(QKeyEvent* event) {
    const bool fine = event->modifiers().testFlag(Qt::ShiftModifier);
    // Shift moves by one pixel's time, else by a fiftieth of the span: 20 µs with 1000 µs in view.
    const double cursorStep = fine ? view_.UsPerPixel() : view_.Span() / kCursorStepsPerView;
    // At least 1 µs, so a view closer than a microsecond per pixel still moves the cursor.
    const auto cursorBy = [&](double sign) {
        SetCursorTime(cursorUs_ +
                      static_cast<std::int64_t>(std::llround(sign * std::max(1.0, cursorStep))));
    };
    const auto zoomAtCursor = [&](double factor) {
        const double x = PlotX(cursorUs_);
        const QRect plot = PlotRect();
        // Zooms around the cursor while it lies in the plot, else around the plot's middle.
        ZoomAround(factor, x >= plot.left() && x <= plot.right() ? x : plot.center().x());
    };
    const std::optional<Extent> extent = timeline_.RunExtent();
    switch (event->key()) {
        case Qt::Key_Left:
            cursorBy(-1);
            break;
        case Qt::Key_Right:
            cursorBy(1);
            break;
        case Qt::Key_Home:
            // Home and End jump to the run's first and last event and do nothing without a run.
            if (extent) SetCursorTime(extent->firstUs);
            break;
        case Qt::Key_End:
            if (extent) SetCursorTime(extent->lastUs);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomAtCursor(kZoomStep);
            break;
        case Qt::Key_Minus:
            zoomAtCursor(1 / kZoomStep);
            break;
        case Qt::Key_Up:
            FocusRow(focusedRow_ - 1);
            break;
        case Qt::Key_Down:
            FocusRow(focusedRow_ + 1);
            break;
        case Qt::Key_Space:
            if (!rows_.empty()) {
                const LaneId lane = rows_[static_cast<std::size_t>(focusedRow_)].lane;
                // Space on a port row or on one of its bit rows opens or closes that port's bits,
                // the lane's index taken as the port.
                if (lane.kind == LaneKind::Port || lane.kind == LaneKind::PortBit)
                    ToggleBits(static_cast<std::size_t>(lane.index));
            }
            break;
        case Qt::Key_F:
            Fit();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter asks to travel to the cursor without moving it.
            emit travelRequested(cursorUs_);
            break;
        default:
            // Unhandled keys go to QWidget without the accept below.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

bool TimelineCanvas::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            // Tips come from TipAt; an empty one hides any tip shown and ignores the event.
            const QString tip = TipAt(help->pos());
            if (tip.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), tip, this);
            }
            return true;
        }
        case QEvent::Gesture: {
            auto* gestures = static_cast<QGestureEvent*>(event);
            if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
                if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged))
                    ZoomAround(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()).x());
                gestures->accept(pinch);
            }
            return true;
        }
        case QEvent::NativeGesture: {
            // A touchpad's pinch.
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // The native value is a relative change, so 1 + value is the factor: 0.1 zooms in
                // by a tenth.
                ZoomAround(1 + gesture->value(), gesture->position().x());
                return true;
            }
            // Other native gestures go on to QWidget.
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Focus changes only the names column's tint and bar, so only it repaints; the event
            // still goes on.
            update(QRect(0, 0, kNamesWidth, height()));
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

QString TimelineCanvas::TipAt(const QPoint& at) const {
    const std::optional<std::size_t> index = RowAt(at.y());
    if (!index) return {};
    const LaneId lane = rows_[*index].lane;
    const QString name = Q(Timeline::LaneName(lane));
    // Over the names: the lane's name, with the expand hint on a port.
    if (at.x() < kNamesWidth) {
        return lane.kind == LaneKind::Port
                   ? name + QLatin1Char('\n') + TimelineQText(TimelineText::ExpandTip)
                   : name;
    }
    const QRect plot = PlotRect();
    // Over the values column: the name alone.
    if (at.x() > plot.right()) return name;
    // What lies within a few pixels of the pointer.
    const std::int64_t from = TimeAtX(at.x() - 4);
    const std::int64_t to = TimeAtX(at.x() + 4) + 1;
    const LaneWindow window = timeline_.Window(lane, from, to, 1);
    QStringList lines;
    // A group of several changes reads as busy with its count, a single one as its event text;
    // each line gives time in ms, step, lane and event.
    for (const DrawEntry& entry : window.entries) {
        const std::string event =
            entry.count > 1 ? TimelineTextFilled(TimelineText::Busy, {std::to_string(entry.count)})
                            : timeline_.EventText(lane, entry.last);
        lines << TimelineQText(TimelineText::EventLine,
                               {MillisecondsText(entry.last.timeUs),
                                std::to_string(entry.last.step), Timeline::LaneName(lane), event});
    }
    if (lines.isEmpty() && window.before) {
        // The value in force there, with what made it.
        const Change& change = *window.before;
        // Lines, marks and the end lane state a value; ports state what made it.
        const std::string value = lane.kind == LaneKind::Line || lane.kind == LaneKind::Marks ||
                                          lane.kind == LaneKind::End
                                      ? timeline_.ValueText({lane, change})
                                      : timeline_.EventText(lane, change);
        lines << name + QStringLiteral(": ") + Q(value);
    }
    return lines.join(QLatin1Char('\n'));
}

// Painting ------------------------------------------------------------------

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The widget paints opaquely, so the dirty part is cleared here.
    painter.fillRect(dirty, Qt::white);
    const std::optional<Extent> extent = timeline_.RunExtent();
    // Where the run ends on screen; strips are drawn no farther.
    const double endX = extent ? PlotX(extent->lastUs) : PlotRect().left();
    // The values are asked for only when their column is to be painted.
    const bool valuesDirty = dirty.right() > PlotRect().right();
    const std::vector<LaneValue> values =
        valuesDirty ? timeline_.ValuesAtTime(cursorUs_) : std::vector<LaneValue>{};
    painter.save();
    // Rows are clipped to the lane area so a row scrolled up never paints over the axis.
    painter.setClipRect(LanesArea() & dirty);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const int y = RowY(row);
        // Rows wholly above or below the dirty part are skipped.
        if (y + row.height < dirty.top() || y > dirty.bottom()) continue;
        PaintRow(painter, row, i, dirty, endX, values);
    }
    painter.restore();
    // The header comes after the rows and the markers last, so the cursor and machine lines lie
    // over everything else.
    PaintHeader(painter, dirty);
    // Without a run, a note centred in the plot under the axis.
    if (!extent) {
        painter.setPen(kMuted);
        painter.drawText(PlotRect().adjusted(8, kAxisHeight, -8, 0),
                         Qt::AlignCenter | Qt::TextWordWrap, TimelineQText(TimelineText::NoRun));
    }
    PaintMarkers(painter);
}

void TimelineCanvas::PaintHeader(QPainter& painter, const QRect& dirty) const {
    const QRect header(0, 0, width(), kAxisHeight);
    if (!dirty.intersects(header)) return;
    painter.save();
    painter.setClipRect(header & dirty);
    painter.fillRect(header, QColor(250, 250, 250));
    painter.setPen(kGrid.darker(115));
    painter.drawLine(0, kAxisHeight - 1, width(), kAxisHeight - 1);
    painter.setPen(kMuted);
    painter.drawText(QRect(6, 0, kNamesWidth - 8, kAxisHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     TimelineQText(TimelineText::TimeAxis));

    // Ticks about every 90 pixels, labelled in ms with as many decimals as
    // their spacing needs.
    const QRect plot = PlotRect();
    // Worked: at 10 µs per pixel, NiceStep(900) gives 1000 µs, a tick every 100 pixels.
    const double step = NiceStep(view_.UsPerPixel() * 90);
    // Decimals follow the step: 1000 µs needs 0 decimals, 10 µs (0.01 ms) needs 2, always within 0
    // to 3.
    const int decimals = std::clamp(3 - static_cast<int>(std::floor(std::log10(step))), 0, 3);
    const double last = std::floor((view_.Start() + view_.Span()) / step);
    painter.setClipRect(QRect(plot.left(), 0, plot.width(), kAxisHeight) & dirty);
    painter.setPen(kOutline);
    // k counts whole steps, from the first at or after the view's start to the last at or before
    // its end.
    for (double k = std::ceil(view_.Start() / step); k <= last; ++k) {
        const double t = k * step;
        const double x = plot.left() + (t - view_.Start()) / view_.UsPerPixel();
        painter.drawLine(QPointF(x, kAxisHeight - 7), QPointF(x, kAxisHeight - 1));
        // A label cut by the edge would read as another number.
        const QString label = QString::number(t / 1000.0, 'f', decimals);
        if (x + 3 + painter.fontMetrics().horizontalAdvance(label) > plot.right()) continue;
        painter.drawText(QRectF(x + 3, 2, 120, kAxisHeight - 8), Qt::AlignLeft | Qt::AlignVCenter,
                         label);
    }

    // Where the cursor stands, above the values it shows.
    painter.setClipRect(QRect(plot.right() + 1, 0, width(), kAxisHeight) & dirty);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kCursor);
    // The time in ms and CursorStep, which is the machine's step while the cursor rides on it.
    const QString at = TimelineQText(TimelineText::CursorAt,
                                     {MillisecondsText(cursorUs_), std::to_string(CursorStep())});
    painter.drawText(QRect(plot.right() + 6, 0, kValuesWidth - 8, kAxisHeight),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(at, Qt::ElideRight, kValuesWidth - 8));
    painter.restore();
}

void TimelineCanvas::PaintRow(QPainter& painter, const Row& row, std::size_t index,
                              const QRect& dirty, double endX,
                              const std::vector<LaneValue>& values) const {
    const int y = RowY(row);
    const QRect area = LanesArea();
    const QRect plot = PlotRect();
    const QRect rowRect(0, y, area.width(), row.height);
    // Every odd row gets a light stripe.
    if (index % 2 == 1) painter.fillRect(rowRect & dirty, kStripe);
    painter.setPen(kGrid);
    // Each row ends with a grid line along its bottom pixel.
    painter.drawLine(0, y + row.height - 1, area.width(), y + row.height - 1);

    // The name, the chosen one marked; a port's with the sign of its bits.
    const QRect nameRect(0, y, kNamesWidth, row.height);
    if (dirty.intersects(nameRect)) {
        // The lane the keys act on: tinted, with a bar in the highlight's
        // colour while the drawing has the keyboard.
        if (static_cast<int>(index) == focusedRow_) {
            QColor tint = palette().color(QPalette::Highlight);
            tint.setAlpha(hasFocus() ? 60 : 25);
            painter.fillRect(nameRect.adjusted(0, 0, 0, -1), tint);
            if (hasFocus()) {
                painter.fillRect(QRect(0, y, 3, row.height - 1),
                                 palette().color(QPalette::Highlight));
            }
        }
        painter.setPen(QColor(30, 30, 30));
        QString name = Q(Timeline::LaneName(row.lane));
        int indent = 6;
        // A port shows a down triangle while its bits are open and a right one while closed; bit
        // rows sit further in, in a smaller font.
        if (row.lane.kind == LaneKind::Port) {
            name = (timeline_.Expanded(static_cast<std::size_t>(row.lane.index))
                        ? QStringLiteral("\u25BE ")
                        : QStringLiteral("\u25B8 ")) +
                   name;
        } else if (row.lane.kind == LaneKind::PortBit) {
            indent = 18;
        }
        QFont font = painter.font();
        if (row.lane.kind == LaneKind::PortBit) {
            font.setPointSizeF(font.pointSizeF() * 0.85);
        }
        painter.save();
        painter.setFont(font);
        painter.drawText(
            nameRect.adjusted(indent, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(name, Qt::ElideRight, kNamesWidth - indent - 4));
        painter.restore();
    }

    // The changes, up to the run's end.
    const QRect stripRect(plot.left(), y, plot.width(), row.height);
    // A run that ends left of the view has nothing to draw in the strip.
    if (dirty.intersects(stripRect) && endX >= plot.left()) {
        painter.save();
        painter.setClipRect(stripRect & dirty & area);
        // A run that goes on past the view is drawn on past its edge, so
        // that no end shows there.
        const Strip strip{static_cast<double>(plot.left()),
                          std::min(endX, static_cast<double>(plot.right() + 12)),
                          static_cast<double>(y) + 4, static_cast<double>(y + row.height) - 5,
                          static_cast<double>(plot.right() + 1)};
        // The whole width is asked for, whatever the dirty part: the thinning
        // then groups the changes the same way at every repaint.
        const std::int64_t t0 = view_.TimeAt(-1);
        // The times reach a pixel beyond each edge, so changes just outside still shape the
        // stretches at the edges.
        const std::int64_t t1 = view_.TimeAt(plot.width() + 1) + 1;
        const LaneWindow window =
            timeline_.Window(row.lane, t0, t1, static_cast<std::uint32_t>(plot.width() + 2));
        // Each kind of lane has its own drawing over the same window.
        switch (row.lane.kind) {
            case LaneKind::Port:
            case LaneKind::Port0:
                PaintBus(painter, row, strip, window);
                break;
            case LaneKind::PortBit:
                PaintBit(painter, strip, window);
                break;
            case LaneKind::Line:
                PaintLine(painter, strip, window);
                break;
            case LaneKind::Marks:
                PaintMarks(painter, strip, window);
                break;
            case LaneKind::End:
                PaintEnd(painter, row, strip, window);
                break;
        }
        painter.restore();
    }

    // The value at the cursor.
    const QRect valueRect(plot.right() + 1, y, area.width() - plot.right() - 1, row.height);
    // The value is taken by row index; the list is empty when the values column is not dirty, so
    // the check also skips it.
    if (dirty.intersects(valueRect) && index < values.size()) {
        const LaneValue& value = values[index];
        QString text;
        QColor colour(30, 30, 30);
        // A port's value takes the colour of what made it; a lane without any change yet is muted.
        if (ShowsSource(row.lane.kind) && value.change) {
            text = Q(timeline_.EventText(row.lane, *value.change));
            colour = SourceColour(value.change->kind);
        } else {
            text = Q(timeline_.ValueText(value));
            if (!value.change) colour = kMuted;
        }
        painter.setPen(kGrid.darker(110));
        painter.drawLine(valueRect.left(), y, valueRect.left(), y + row.height);
        painter.setPen(colour);
        painter.drawText(
            valueRect.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(text, Qt::ElideRight, valueRect.width() - 10));
    }
}

void TimelineCanvas::PaintBusy(QPainter& painter, const Strip& strip, double from,
                               double to) const {
    // At least 2 pixels wide, so a burst at one instant still shows: a light fill under diagonal
    // hatching.
    const QRectF block(from, strip.top, std::max(2.0, to - from), strip.bottom - strip.top);
    painter.fillRect(block, kBusy.lighter(130));
    painter.fillRect(block, QBrush(kBusy.darker(120), Qt::BDiagPattern));
}

// Walks the thinned entries left to right: stretch draws the value in force between entries,
// single marks each lone change, and a group becomes a busy block. `current` starts with the
// change in force before the window, so the first stretch begins at fromX.
template <class Stretch, class Single>
void TimelineCanvas::WalkLane(QPainter& painter, const Strip& strip, const LaneWindow& window,
                              double fromX, Stretch stretch, Single single) const {
    std::optional<Change> current = window.before;
    double x = fromX;
    const auto hold = [&](double a, double b) {
        // Stretches stop at strip.right, the run's end or a little past the view.
        b = std::min(b, strip.right);
        if (current && b > a) stretch(a, b, *current);
    };
    for (const DrawEntry& entry : window.entries) {
        const double at = PlotX(entry.firstUs);
        hold(x, at);
        if (entry.count > 1) {
            // A busy block runs from its first change to its last, at least 2 pixels, and the next
            // stretch begins after it.
            const double end = std::max(PlotX(entry.last.timeUs), at + 2);
            PaintBusy(painter, strip, at, end);
            x = end;
        } else {
            single(at, entry.last);
            x = at;
        }
        current = entry.last;
    }
    // The last value holds to the strip's right end.
    hold(x, strip.right);
}

void TimelineCanvas::PaintBus(QPainter& painter, const Row& row, const Strip& strip,
                              const LaneWindow& window) const {
    const double mid = (strip.top + strip.bottom) / 2;
    const auto stretch = [&](double a, double b, const Change& current) {
        // At most 3 pixels and at most half the stretch, so the hexagon never folds: a 4-pixel
        // stretch gets 2.
        const double slant = std::min(3.0, (b - a) / 2);
        QPainterPath shape;
        shape.moveTo(a, mid);
        shape.lineTo(a + slant, strip.top);
        shape.lineTo(b - slant, strip.top);
        shape.lineTo(b, mid);
        shape.lineTo(b - slant, strip.bottom);
        shape.lineTo(a + slant, strip.bottom);
        shape.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kOutline, 1));
        painter.setBrush(kBusFill);
        painter.drawPath(shape);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The value inside, in the part that is in view.
        const double left = std::max(a, strip.left) + slant + 3;
        const double right = std::min(b, strip.viewRight) - slant - 3;
        const QString text = Q(timeline_.ValueText({row.lane, current}));
        // The value is drawn only when it fits whole between the slants; otherwise the shape stays
        // empty.
        if (painter.fontMetrics().horizontalAdvance(text) <= right - left) {
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(QRectF(left, strip.top, right - left, strip.bottom - strip.top),
                             Qt::AlignCenter, text);
        }
    };
    const auto single = [&](double at, const Change& change) {
        // What made the change: its colour, and a flag on the user's.
        const QColor colour = SourceColour(change.kind);
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(at, strip.top - 2), QPointF(at, strip.bottom + 2));
        // Only the user's changes get the flag.
        if (colour != kUser) return;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const std::array<QPointF, 3> flag{
            QPointF(at, strip.top - 3), QPointF(at + 6, strip.top - 3), QPointF(at, strip.top + 3)};
        painter.drawPolygon(flag.data(), 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    };
    // Starting 8 pixels left of the plot hides the left point of the stretch in force under the
    // clip.
    WalkLane(painter, strip, window, strip.left - 8, stretch, single);
}

void TimelineCanvas::PaintBit(QPainter& painter, const Strip& strip,
                              const LaneWindow& window) const {
    const auto stretch = [&](double a, double b, const Change& current) {
        // Any non-zero value is high, a top line over a green fill; zero is a line along the
        // bottom.
        const double level = current.value != 0 ? strip.top : strip.bottom;
        if (current.value != 0) {
            painter.fillRect(QRectF(a, strip.top, b - a, strip.bottom - strip.top),
                             QColor(225, 240, 225));
        }
        painter.setPen(QPen(QColor(30, 110, 40), 1.5));
        painter.drawLine(QPointF(a, level), QPointF(b, level));
    };
    const auto single = [&](double at, const Change& change) {
        painter.setPen(QPen(SourceColour(change.kind), 1.5));
        painter.drawLine(QPointF(at, strip.top), QPointF(at, strip.bottom));
    };
    WalkLane(painter, strip, window, strip.left - 2, stretch, single);
}

void TimelineCanvas::PaintLine(QPainter& painter, const Strip& strip,
                               const LaneWindow& window) const {
    const double height = strip.bottom - strip.top;
    // A handler's span, taller and darker the deeper it is nested.
    const auto stretch = [&](double a, double b, const Change& current) {
        // Zero or less draws nothing.
        if (current.value <= 0) return;
        // Depth is capped at 3: in a 19-pixel strip, depth 2 rises 3/4 of the height in the middle
        // colour, depth 3 the whole height.
        const auto depth = static_cast<std::size_t>(std::min<Word>(current.value, 3));
        const double top = strip.bottom - height * static_cast<double>(depth + 1) / 4;
        const QRectF span(a, top, std::max(1.0, b - a), strip.bottom - top);
        painter.fillRect(span, kDepths[depth - 1]);
        painter.setPen(kDepths[2].darker(130));
        painter.drawLine(span.topLeft(), span.topRight());
    };
    // Single changes leave no mark; only the spans show.
    WalkLane(painter, strip, window, strip.left - 2, stretch, [](double, const Change&) {});
}

void TimelineCanvas::PaintMarks(QPainter& painter, const Strip& strip,
                                const LaneWindow& window) const {
    const double mid = (strip.top + strip.bottom) / 2;
    const auto delay = [&](const Change& change) {
        const double from = PlotX(change.timeUs);
        // The value is scaled by 1000 into run microseconds: 5 reaches 5000 µs past the mark.
        const double to = PlotX(change.timeUs + std::int64_t{change.value} * 1000);
        painter.fillRect(QRectF(from, mid - 4, std::max(1.0, to - from), 8), kDelay.lighter(150));
        painter.setPen(QPen(kDelay, 1.5));
        painter.drawLine(QPointF(from, strip.top), QPointF(from, strip.bottom));
    };
    // A delay begun before the view may reach into it.
    if (window.before && window.before->kind == RunEventKind::Delay) delay(*window.before);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const DrawEntry& entry : window.entries) {
        const double at = PlotX(entry.firstUs);
        if (entry.count > 1) {
            // A group is a busy block, as on other lanes.
            PaintBusy(painter, strip, at, std::max(PlotX(entry.last.timeUs), at + 2));
        } else if (entry.last.kind == RunEventKind::Delay) {
            delay(entry.last);
        } else {
            // Other single marks are a tick with an arrowhead pointing down from the top.
            painter.setPen(QPen(kTick, 1.5));
            painter.drawLine(QPointF(at, strip.top + 4), QPointF(at, strip.bottom));
            painter.setPen(Qt::NoPen);
            painter.setBrush(kTick);
            const std::array<QPointF, 3> head{QPointF(at - 4, strip.top - 1),
                                              QPointF(at + 4, strip.top - 1),
                                              QPointF(at, strip.top + 5)};
            painter.drawPolygon(head.data(), 3);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TimelineCanvas::PaintEnd(QPainter& painter, const Row& row, const Strip& strip,
                              const LaneWindow& window) const {
    for (const DrawEntry& entry : window.entries) {
        const double at = PlotX(entry.last.timeUs);
        // An end by fault is a red cross, any other end a dark square as wide as the strip is
        // tall.
        const bool fault = entry.last.kind == RunEventKind::Fault;
        const QColor colour = fault ? kFault : QColor(30, 30, 30);
        const double size = strip.bottom - strip.top;
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (fault) {
            painter.setPen(QPen(colour, 2.5));
            painter.drawLine(QPointF(at - size / 2, strip.top),
                             QPointF(at + size / 2, strip.bottom));
            painter.drawLine(QPointF(at - size / 2, strip.bottom),
                             QPointF(at + size / 2, strip.top));
        } else {
            painter.fillRect(QRectF(at - size / 2, strip.top, size, size), colour);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The text goes past the run's end, where nothing else is drawn.
        painter.setClipping(false);
        // The new clip is the row's plot strip: the text stays in its row but may go past the
        // run's end.
        painter.setClipRect(QRect(PlotRect().left(), RowY(row), PlotRect().width(), row.height));
        painter.setPen(colour);
        painter.drawText(QRectF(at + size / 2 + 4, strip.top - 2, 400, size + 4),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         Q(timeline_.EventText(row.lane, entry.last)));
    }
}

void TimelineCanvas::PaintMarkers(QPainter& painter) const {
    const QRect plot = PlotRect();
    const QRect area = LanesArea();
    painter.save();
    // Clipped to the plot's columns from the widget's top, so the cursor line also crosses the
    // axis.
    painter.setClipRect(QRect(plot.left(), 0, plot.width(), area.bottom() + 1));
    // The machine marker needs both a known step and a run.
    if (machineStep_ && timeline_.RunExtent()) {
        // Where the machine stands: a dashed line with a mark on the axis.
        const double x = PlotX(machineUs_);
        painter.setPen(QPen(kMachine, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(x, kAxisHeight), QPointF(x, area.bottom()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMachine);
        const std::array<QPointF, 3> mark{QPointF(x - 5, kAxisHeight - 9),
                                          QPointF(x + 5, kAxisHeight - 9),
                                          QPointF(x, kAxisHeight - 1)};
        painter.drawPolygon(mark.data(), 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const double x = PlotX(cursorUs_);
    painter.setPen(QPen(kCursor, 1));
    // The cursor line runs from the top of the axis down through the lanes.
    painter.drawLine(QPointF(x, 0), QPointF(x, area.bottom()));
    painter.restore();
}

}  // namespace tavrin
