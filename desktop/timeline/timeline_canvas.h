// The timeline's drawing: a row per lane of the Timeline model (its name, its
// changes over time, its value at the cursor), a time axis in ms above them,
// a cursor and a mark where the machine stands. It draws what the model's
// Window hands it for the pixels shown, never event by event, so a run of
// millions of events costs each frame a few binary searches per pixel column.
//
// Mouse: a click sets the cursor and asks for travel there; dragging pans;
// Ctrl+wheel zooms around the pointer, Shift+wheel (or a sideways wheel)
// pans, the plain wheel scrolls the lanes; a click on a port's name shows or
// hides its bits. Touch: pinch zooms, a finger drags. Keyboard: Left/Right
// move the cursor (Shift: by one pixel), Enter asks for travel there, + and
// - zoom around the cursor, Home/End go to the run's start and end, Up/Down
// choose a lane, Space shows or hides the chosen port's bits, F fits.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/timeline/time_view.h"
#include "timeline/timeline.h"
#include "timeline/timeline_texts.h"

class QScrollBar;

namespace tavrin {

// The timeline's texts as the window shows them.
QString TimelineQText(TimelineText id);
QString TimelineQText(TimelineText id, std::initializer_list<std::string_view> values);

class TimelineCanvas final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kAxisHeight = 30;
    static constexpr int kNamesWidth = 120;
    static constexpr int kValuesWidth = 230;

    explicit TimelineCanvas(Timeline& timeline, QWidget* parent = nullptr);

    // The colour of a change's mark: what made it (the program's OUT, the
    // user's input or answer, the run's start value).
    static QColor SourceColour(RunEventKind kind);
    // The colour of a timer tick's mark.
    static QColor TickColour();

    // What the feed brought: everything anew, or events added after
    // `oldEndUs` (the end before them; none if the timeline was empty).
    void Reloaded();
    void Grew(std::optional<std::int64_t> oldEndUs, bool lanesChanged);
    // Where the machine stands; the mark follows.
    void SetMachineStep(std::uint64_t step);

    // The whole run in view; the view then keeps fitting it as the run grows,
    // until the user zooms or pans.
    void Fit();
    // factor > 1 zooms in around `x` (the widget's coordinates).
    void ZoomAround(double factor, double x);
    // Moves the picture right by `dx` pixels.
    void Pan(double dx);
    // Moves the cursor (within the run) and shows it.
    void SetCursorTime(std::int64_t timeUs);
    std::int64_t CursorTime() const { return cursorUs_; }
    // The step at the cursor: the machine's while the cursor stays with it.
    std::uint64_t CursorStep() const;
    void ToggleBits(std::size_t port);

    const TimeView& View() const { return view_; }
    bool Following() const { return following_; }
    // The drawings' area, the place of a time in it and a lane's row, in the
    // widget's coordinates; an empty rectangle for a lane not shown.
    QRect PlotRect() const;
    double XOf(std::int64_t timeUs) const;
    QRect LaneRect(LaneId lane) const;
    std::optional<LaneId> LaneAt(int y) const;
    // The text of the value column for a lane.
    QString ValueAtCursor(LaneId lane) const;

  signals:
    void cursorMoved(qint64 timeUs);
    void travelRequested(qint64 timeUs);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Row {
        LaneId lane;
        int top = 0;  // from the first row's top
        int height = 0;
    };
    // The drawing of one row's changes, between two x in the widget.
    struct Strip {
        double left = 0;
        double right = 0;  // the run's end, or the plot's right edge
        double top = 0;
        double bottom = 0;
        double viewRight = 0;  // the plot's right edge
    };

    void Relayout();
    void ArrangeScrollBar();
    QRect LanesArea() const;
    int RowY(const Row& row) const;
    // The x of a time in the widget, and the time at an x.
    double PlotX(std::int64_t timeUs) const;
    std::int64_t TimeAtX(double x) const;
    // Keeps the view on the run and repaints.
    void ViewChanged();
    void UserMovedView();
    void UpdateColumn(double x);
    // The machine's mark, and the cursor while it stays with the machine, to
    // the time of the machine's step.
    void FollowMachine();
    void FocusRow(int index);
    std::optional<std::size_t> RowAt(int y) const;
    QString TipAt(const QPoint& at) const;

    void PaintHeader(QPainter& painter, const QRect& dirty) const;
    void PaintRow(QPainter& painter, const Row& row, std::size_t index, const QRect& dirty,
                  double endX, const std::vector<LaneValue>& values) const;
    void PaintBus(QPainter& painter, const Row& row, const Strip& strip,
                  const LaneWindow& window) const;
    void PaintBit(QPainter& painter, const Strip& strip, const LaneWindow& window) const;
    void PaintLine(QPainter& painter, const Strip& strip, const LaneWindow& window) const;
    void PaintMarks(QPainter& painter, const Strip& strip, const LaneWindow& window) const;
    void PaintEnd(QPainter& painter, const Row& row, const Strip& strip,
                  const LaneWindow& window) const;
    void PaintBusy(QPainter& painter, const Strip& strip, double from, double to) const;
    // Walks a lane's draw entries from `fromX`: `stretch(a, b, change)` for
    // each stretch the lane held a value, dense columns painted busy, and
    // `single(at, change)` at each change drawn alone.
    template <class Stretch, class Single>
    void WalkLane(QPainter& painter, const Strip& strip, const LaneWindow& window, double fromX,
                  Stretch stretch, Single single) const;
    void PaintMarkers(QPainter& painter) const;

    Timeline& timeline_;
    TimeView view_;
    std::vector<Row> rows_;
    int contentHeight_ = 0;
    QScrollBar* scroll_ = nullptr;
    bool following_ = true;
    std::int64_t cursorUs_ = 0;
    bool cursorChosen_ = false;  // until then the cursor stays where the machine stands
    std::optional<std::uint64_t> machineStep_;
    std::int64_t machineUs_ = 0;
    int focusedRow_ = 0;
    // A press in the drawings: a click if it ends where it began, else a drag.
    std::optional<QPoint> pressAt_;
    double pressStart_ = 0;
    bool dragging_ = false;
};

}  // namespace tavrin
