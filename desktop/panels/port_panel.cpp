/*
 * Builds one port panel's widgets and keeps them in step with the board's panel model. Toggle
 * clicks, typed text and entered numbers go straight to the board. Mode changes and redisplay
 * clicks go out as widget events for the main window to route back into PortPanel. Sync runs on a
 * frame timer and redraws only when the model's generation has moved, and ShowMode swaps which
 * widget set is visible. PortPanel deletes its view in its own destructor.
 */
#include "desktop/panels/port_panel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "desktop/panels/canvas_widget.h"
#include "desktop/panels/digit_field.h"
#include "desktop/panels/drawing.h"

namespace tavrin {

namespace {

// Auto-fill is what makes the palette's Window colour paint behind the widget; without it the
// parent's background would show through.
void SetBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QRect Rect(geometry::Box box) {
    return QRect(box.x, box.y, box.width, box.height);
}

// The combo box is 195 pixels wide by layout; where the system font is too
// wide for "7 Segment + Dec2BCD Encoder", its font shrinks in half points
// until the longest name fits beside the arrow.
void FitLongestItem(QComboBox& combo) {
    constexpr int kArrowAndFrame = 32;
    QFont font = combo.font();
    const auto longest = [&] {
        const QFontMetrics metrics(font);
        int width = 0;
        for (int i = 0; i < combo.count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(combo.itemText(i)));
        return width;
    };
    // The width is measured again with the current font on each pass. Shrinking stops at 6 points
    // even if the longest name still does not fit. A pixel-sized font reports a negative point
    // size and is left as it is.
    while (longest() > combo.width() - kArrowAndFrame && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    combo.setFont(font);
}

}  // namespace

PortPanelView::PortPanelView(Board& board, std::size_t index, int x, int y, QWidget* parent)
    : QFrame(parent),
      board_(board),
      index_(index),
      model_(board.Panel(index)),
      titleFont_(QStringLiteral("Courier New"), 10, QFont::Normal) {
    titleFont_.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias));
    setGeometry(x, y, kPanelWidth, kPanelHeight);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    SetBackground(*this, kPanelBlue);

    // The layout's positions count from inside the border. The title row and
    // the "X" button reach 2 pixels past the client area: they are cut to it,
    // so the border shows all round and the button still draws its whole frame.
    auto* client = new QWidget(this);
    client->setGeometry(contentsRect());
    const auto place = [client](QWidget& widget, const QRect& rect) {
        widget.setGeometry(rect.intersected(client->rect()));
    };

    modeSelector_ = new QComboBox(client);
    modeSelector_->setGeometry(Rect(geometry::kModeSelectorBox));
    modeSelector_->setEditable(false);
    // Items are added in kModeNames order, so the combo's index is the value SelectMode later
    // receives.
    for (const char* name : kModeNames) modeSelector_->addItem(QString::fromLatin1(name));
    modeSelector_->setCurrentIndex(0);
    FitLongestItem(*modeSelector_);
    // The selector and the redisplay button get fresh ids, which PortPanel compares against when
    // the main window routes an event.
    SetWidgetId(*modeSelector_, NewWidgetId());

    title_ = new QLabel(QString::fromStdString(BoardPortName(index_)), client);
    place(*title_, Rect(geometry::kTitleBox));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(titleFont_);
    SetBackground(*title_, ToQColor(geometry::kTitleYellow));

    redisplay_ = new QPushButton(QStringLiteral("X"), client);
    place(*redisplay_, Rect(geometry::kRedisplayBox));
    SetWidgetId(*redisplay_, NewWidgetId());

    for (int j = 0; j < 32; ++j) {
        auto* toggle = new QPushButton(QString::number(j), client);
        toggle->setGeometry(Rect(geometry::ToggleBox(j)));
        toggle->setCheckable(true);
        // Mirrored into the model at once, so an IN sees the click.
        connect(toggle, &QPushButton::clicked, this,
                [this, j](bool down) { board_.UserToggle(index_, j, down); });
        toggles_[static_cast<std::size_t>(j)] = toggle;
    }

    direct_ = new DigitField(client);
    direct_->setGeometry(Rect(geometry::kDirectBox));
    // textEdited fires for user edits only, not for the setText in Sync, so showing the model's
    // text does not echo back into the board.
    connect(direct_, &QLineEdit::textEdited, this, [this](const QString& text) {
        board_.UserText(index_, text.toLatin1().toStdString());
    });
    // Enter, or leaving the field after typing: the number is entered.
    connect(direct_, &QLineEdit::editingFinished, this, [this] { board_.NumberEntered(index_); });
    direct_->hide();

    leds_ = new CanvasWidget(&DrawLeds, client);
    leds_->move(geometry::kCanvasOrigin.x, geometry::kCanvasOrigin.y);
    leds_->hide();
    segments_ = new CanvasWidget(&DrawSevenSegment, client);
    segments_->move(geometry::kCanvasOrigin.x, geometry::kCanvasOrigin.y);
    segments_->hide();

    // Connected after setCurrentIndex(0), so the initial selection raises no event. These go out
    // as events and come back through PortPanel::OnModeSelected or Redisplay, rather than being
    // applied here.
    connect(modeSelector_, &QComboBox::currentIndexChanged, this,
            [this] { emit widgetEvent(WidgetIdOf(modeSelector_)); });
    connect(redisplay_, &QPushButton::clicked, this,
            [this] { emit widgetEvent(WidgetIdOf(redisplay_)); });

    frameTimer_.setInterval(PortPanel::kFrameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, this, &PortPanelView::Sync);
    frameTimer_.start();
    // One sync right away, so the panel shows the model's state before the first frame tick.
    Sync();
}

void PortPanelView::Sync() {
    // The generation is read before the snapshot: a change that lands in
    // between is drawn now and drawn again next frame, never missed.
    const std::uint64_t generation = model_.Generation();
    // An unchanged generation skips all widget work, which keeps an idle panel from touching its
    // widgets every frame.
    if (generation == syncedGeneration_) return;
    syncedGeneration_ = generation;
    const PortView view = model_.Snapshot();

    ShowMode(view.shownMode);
    for (int k = 0; k < 32; ++k) {
        const bool down = ((view.toggles >> k) & 1u) != 0;
        QPushButton& toggle = *toggles_[static_cast<std::size_t>(k)];
        // Only toggles whose state differs are set, the text only when it differs, and the
        // canvases skip unchanged words themselves. A new generation with the same values
        // therefore costs little.
        if (toggle.isChecked() != down) toggle.setChecked(down);
    }
    const QString text = QString::fromLatin1(view.directText);
    if (direct_->text() != text) direct_->setText(text);
    // Both canvases are fed even while hidden, so the right picture is already there when the mode
    // switches.
    leds_->Show(view.leds);
    segments_->Show(view.segments);
}

void PortPanelView::ShowMode(PortMode mode) {
    const auto widgetsOf = [this](PortMode m) -> std::vector<QWidget*> {
        switch (m) {
            case PortMode::Taster:
                return {toggles_.begin(), toggles_.end()};
            case PortMode::Leds:
                return {leds_};
            case PortMode::SevenSegment:
            case PortMode::SevenSegmentBcd:
                return {segments_};
            case PortMode::Direct:
                return {direct_};
        }
        return {};
    };
    // visibleMode_ must name the set shown now, since only that set gets hidden. SevenSegment and
    // SevenSegmentBcd share the segment canvas, so switching between them changes no widget.
    if (mode == visibleMode_) return;
    for (QWidget* w : widgetsOf(visibleMode_)) w->hide();
    for (QWidget* w : widgetsOf(mode)) w->show();
    visibleMode_ = mode;
}

// The view is parented to the window, which also deletes it. view_ is a guarded pointer that
// becomes null once that happens, and the methods below check for that.
PortPanel::PortPanel(Board& board, std::size_t index, int x, int y, QWidget* parent)
    : model_(board.Panel(index)), view_(new PortPanelView(board, index, x, y, parent)) {}

PortPanel::~PortPanel() {
    // Deleting through a null guarded pointer does nothing, so this is harmless after the window
    // has already deleted the view.
    delete view_.data();
}

void PortPanel::OnModeSelected() {
    if (view_ == nullptr) return;
    // The combo's index goes to the model, then the view syncs at once instead of waiting for the
    // next frame.
    model_.SelectMode(view_->ModeSelector().currentIndex());
    view_->Sync();
}

WidgetId PortPanel::GetModeSelector() const {
    return view_ ? WidgetIdOf(&view_->ModeSelector()) : kNoWidget;
}

WidgetId PortPanel::GetRedisplayButton() const {
    return view_ ? WidgetIdOf(&view_->RedisplayButton()) : kNoWidget;
}

void PortPanel::Redisplay() {
    // The model is told even when the view is gone; only the redraw needs the view.
    model_.Redisplay();
    if (view_ != nullptr) view_->Sync();
}

}  // namespace tavrin
