// A port panel: one 32-bit external port on the main window, shown in one of
// five views that the user picks in a combo box.
#pragma once

#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/panel_geometry.h"
#include "board/port_model.h"
#include "desktop/panels/widget_id.h"
#include "word/word.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tavrin {

class CanvasWidget;
class DigitField;

// The operations of a port panel, in slot order; Free is the destructor.
// SetValue and GetValue are the model's, which the worker thread reaches
// through the board; the others come from the GUI thread.
class IPortPanel {
  public:
    virtual void SetValue(Word v) = 0;
    virtual Word GetValue() = 0;
    virtual void OnModeSelected() = 0;
    virtual WidgetId GetModeSelector() const = 0;
    virtual WidgetId GetRedisplayButton() const = 0;
    virtual void Redisplay() = 0;
    virtual ~IPortPanel() = default;
};

using geometry::kModeNames;
using geometry::kPanelHeight;
using geometry::kPanelWidth;

// The panel's widgets: a blue container with everything else inside it. Lives
// on the GUI thread and repaints itself from the model at frame rate.
class PortPanelView final : public QFrame {
    Q_OBJECT
  public:
    // Shows the board's panel `index`; the user's input goes through the
    // board, which raises the panel's line on the extended board.
    PortPanelView(Board& board, std::size_t index, int x, int y, QWidget* parent);

    QComboBox& ModeSelector() const { return *modeSelector_; }
    QPushButton& RedisplayButton() const { return *redisplay_; }
    QLabel& Title() const { return *title_; }
    QPushButton& Toggle(int bit) const { return *toggles_[static_cast<std::size_t>(bit)]; }
    DigitField& Direct() const { return *direct_; }
    CanvasWidget& LedCanvas() const { return *leds_; }
    CanvasWidget& SegmentCanvas() const { return *segments_; }

  signals:
    // The combo box or the "X" button raised an event; the shell routes it.
    void widgetEvent(int id);

  public slots:
    // Brings the widgets up to the model, if it has changed since the last time.
    void Sync();

  private:
    void ShowMode(PortMode mode);

    Board& board_;
    std::size_t index_;
    PortModel& model_;
    QFont titleFont_;
    QComboBox* modeSelector_;
    QLabel* title_;
    QPushButton* redisplay_;
    std::array<QPushButton*, 32> toggles_{};
    DigitField* direct_;
    CanvasWidget* leds_;
    CanvasWidget* segments_;
    QTimer frameTimer_;
    std::uint64_t syncedGeneration_ = ~std::uint64_t{0};
    PortMode visibleMode_ = PortMode::Taster;
};

class PortPanel final : public IPortPanel {
  public:
    // Frame rate of the repaint from the model.
    static constexpr int kFrameMilliseconds = 16;

    // Shows the board's panel `index` (0 for Port A) at (x, y) on `parent`,
    // which must be a widget of the GUI thread. The board must outlive the
    // panel.
    PortPanel(Board& board, std::size_t index, int x, int y, QWidget* parent);
    PortPanel(const PortPanel&) = delete;
    PortPanel& operator=(const PortPanel&) = delete;

    void SetValue(Word v) override { model_.SetValue(v); }
    Word GetValue() override { return model_.GetValue(); }
    void OnModeSelected() override;
    WidgetId GetModeSelector() const override;
    WidgetId GetRedisplayButton() const override;
    void Redisplay() override;
    // Destroys the container with all its widgets; the model stays with the
    // board.
    ~PortPanel() override;

    PortModel& Model() { return model_; }
    // Null once the parent window has been destroyed.
    PortPanelView* View() const { return view_.data(); }

  private:
    PortModel& model_;
    QPointer<PortPanelView> view_;
};

}  // namespace tavrin
