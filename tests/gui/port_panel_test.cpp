// The panel's widgets: layout, colours, ids, and the way they follow the model
// and feed the user's input into it.
#include "desktop/panels/port_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "desktop/panels/canvas_widget.h"
#include "desktop/panels/digit_field.h"
#include "desktop/panels/drawing.h"
#include "gui_test_support.h"

namespace tavrin {
namespace {

using test::WaitUntil;

// Members are built in declaration order: board, then the model reference into it, then the
// window, then the panel that needs both. The panel is therefore destroyed before the window and
// the board. The window is shown so that isVisible checks mean something.
class PortPanelTest : public ::testing::Test {
  protected:
    // Panel index 2 gives the title "Port C". 10 and 200 are the view's position inside the 615 x
    // 510 window.
    PortPanelTest() : panel(board, 2, 10, 200, &window) {
        window.resize(615, 510);
        window.show();
    }
    PortPanelView& View() { return *panel.View(); }
    // Setting the combo index only emits widgetEvent. OnModeSelected is then called directly to
    // apply the change, since no shell routes the event here.
    void Select(PortMode mode) {
        View().ModeSelector().setCurrentIndex(static_cast<int>(mode));
        panel.OnModeSelected();
    }

    Board board;
    PortModel& model = board.Panel(2);
    QWidget window;
    PortPanel panel;
};

TEST_F(PortPanelTest, LayoutTextsAndColours) {
    // 205 x 155 is the view with its 1-pixel border. The title row at y 135 fits within the 203 x
    // 153 area inside it.
    EXPECT_EQ(View().geometry(), QRect(10, 200, 205, 155));
    EXPECT_EQ(View().frameShape(), QFrame::Box);
    EXPECT_EQ(View().palette().color(QPalette::Window), QColor(0, 80, 255));
    EXPECT_TRUE(View().autoFillBackground());

    const QComboBox& combo = View().ModeSelector();
    EXPECT_EQ(combo.geometry(), QRect(5, 110, 195, 20));
    EXPECT_FALSE(combo.isEditable());
    ASSERT_EQ(combo.count(), 5);
    const QStringList names = {"Taster", "Leds", "7 Segment", "7 Segment + Dec2BCD Encoder",
                               "Direct"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(combo.itemText(i), names[i]);
    EXPECT_EQ(combo.currentIndex(), 0);

    const QLabel& title = View().Title();
    // Cut to the 203 x 153 client area inside the border.
    EXPECT_EQ(title.geometry(), QRect(0, 135, 185, 18));
    EXPECT_EQ(title.text(), "Port C");
    EXPECT_EQ(title.alignment(), Qt::AlignCenter);
    EXPECT_EQ(title.font().family(), "Courier New");
    EXPECT_EQ(title.font().pointSize(), 10);
    EXPECT_EQ(title.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_TRUE(title.autoFillBackground());

    EXPECT_EQ(View().RedisplayButton().geometry(), QRect(185, 135, 18, 18));
    EXPECT_EQ(View().RedisplayButton().text(), "X");

    // Eight toggles per row, with bit 31 at the top left. Toggle j is in column (31 - j) % 8 and
    // row (31 - j) / 8, so toggle 0 is in column 7, row 3, at (180, 80).
    for (int j = 0; j < 32; ++j) {
        const QPushButton& toggle = View().Toggle(j);
        const int c = (31 - j) % 8;
        const int r = (31 - j) / 8;
        EXPECT_EQ(toggle.geometry(), QRect(5 + 25 * c, 5 + 25 * r, 20, 20)) << j;
        EXPECT_EQ(toggle.text(), QString::number(j));
        EXPECT_TRUE(toggle.isCheckable());
        EXPECT_FALSE(toggle.isChecked());
        EXPECT_TRUE(toggle.isVisible());
    }
    EXPECT_EQ(View().Toggle(31).pos(), QPoint(5, 5));
    EXPECT_EQ(View().Toggle(0).pos(), QPoint(180, 80));

    // The Direct field and both canvases share the space of the toggle grid, and all are hidden in
    // the starting Taster view.
    EXPECT_EQ(View().Direct().geometry(), QRect(5, 42, 195, 20));
    EXPECT_TRUE(View().Direct().text().isEmpty());
    EXPECT_FALSE(View().Direct().isVisible());
    for (const CanvasWidget* canvas : {&View().LedCanvas(), &View().SegmentCanvas()}) {
        EXPECT_EQ(canvas->geometry(), QRect(5, 5, 195, 100));
        EXPECT_FALSE(canvas->isVisible());
    }
}

// The layout counts from inside the 1-pixel border, and nothing covers it.
TEST_F(PortPanelTest, BorderShowsAllRound) {
    // mapTo adds the 1-pixel border to the layout positions: the toggle at (5, 5) lands at (6, 6),
    // and the title at (0, 135) lands at (1, 136).
    EXPECT_EQ(View().Toggle(31).mapTo(&View(), QPoint(0, 0)), QPoint(6, 6));
    EXPECT_EQ(View().Title().mapTo(&View(), QPoint(0, 0)), QPoint(1, 136));
    EXPECT_EQ(View().RedisplayButton().mapTo(&View(), QPoint(0, 0)), QPoint(186, 136));

    // If the border colour equalled the panel blue, the edge checks below would pass even with the
    // background drawn over the border.
    const QColor border = View().palette().color(QPalette::WindowText);
    ASSERT_NE(border, kPanelBlue);
    const QImage image = View().grab().toImage();
    // The grab covers the whole view, so row 0, the last row and the outer columns are the border
    // itself.
    ASSERT_EQ(image.size(), QSize(kPanelWidth, kPanelHeight));
    for (int x = 0; x < kPanelWidth; ++x) {
        EXPECT_EQ(image.pixelColor(x, 0), border) << "top, x " << x;
        EXPECT_EQ(image.pixelColor(x, kPanelHeight - 1), border) << "bottom, x " << x;
    }
    for (int y = 0; y < kPanelHeight; ++y) {
        EXPECT_EQ(image.pixelColor(0, y), border) << "left, y " << y;
        EXPECT_EQ(image.pixelColor(kPanelWidth - 1, y), border) << "right, y " << y;
    }
    // Just inside the border: the blue background beside the toggles, the
    // yellow title beneath them.
    EXPECT_EQ(image.pixelColor(1, 1), kPanelBlue);
    // (1, 153) is the title's first column and last row, since the title spans y 136 to 153 in
    // view coordinates.
    EXPECT_EQ(image.pixelColor(1, kPanelHeight - 2), QColor(255, 255, 0));
}

// Both ids must be above 10 and differ from each other. Changing the combo emits one widgetEvent
// with the combo's id, and the "X" click emits one with its own id, in that order.
TEST_F(PortPanelTest, IdsOfComboAndXAreTheirOwnAndAboveTheWindowIds) {
    const WidgetId combo = panel.GetModeSelector();
    const WidgetId x = panel.GetRedisplayButton();
    EXPECT_GT(combo, 10);
    EXPECT_GT(x, 10);
    EXPECT_NE(combo, x);
    EXPECT_EQ(WidgetIdOf(&View().ModeSelector()), combo);
    EXPECT_EQ(WidgetIdOf(&View().RedisplayButton()), x);

    QSignalSpy events(&View(), &PortPanelView::widgetEvent);
    View().ModeSelector().setCurrentIndex(2);
    QTest::mouseClick(&View().RedisplayButton(), Qt::LeftButton);
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events.at(0).at(0).toInt(), combo);
    EXPECT_EQ(events.at(1).at(0).toInt(), x);
}

TEST_F(PortPanelTest, ViewChangeShowsOnlyTheSelectedViewsWidgets) {
    struct Expect {
        PortMode mode;
        bool toggles, leds, segments, direct;
    };
    // Taster comes last, so the loop ends in the starting view. Toggle 17 stands in for the whole
    // grid.
    for (const Expect e : {Expect{PortMode::Leds, false, true, false, false},
                           Expect{PortMode::SevenSegment, false, false, true, false},
                           Expect{PortMode::SevenSegmentBcd, false, false, true, false},
                           Expect{PortMode::Direct, false, false, false, true},
                           Expect{PortMode::Taster, true, false, false, false}}) {
        Select(e.mode);
        EXPECT_EQ(View().Toggle(17).isVisible(), e.toggles);
        EXPECT_EQ(View().LedCanvas().isVisible(), e.leds);
        EXPECT_EQ(View().SegmentCanvas().isVisible(), e.segments);
        EXPECT_EQ(View().Direct().isVisible(), e.direct);
    }
}

// SetValue only stores the value; the widgets catch up on a later frame, so each check polls with
// WaitUntil. 0x81 presses toggles 0 and 7 only. -2147483647 is 0x80000001, and the LED canvas must
// match DrawLeds for it pixel for pixel.
TEST_F(PortPanelTest, WidgetsFollowAnOutAtFrameRate) {
    panel.SetValue(0x81);  // as the worker would
    WaitUntil([&] { return View().Toggle(7).isChecked(); });
    EXPECT_TRUE(View().Toggle(0).isChecked());
    EXPECT_FALSE(View().Toggle(1).isChecked());

    Select(PortMode::Leds);
    panel.SetValue(-2147483647);
    QImage expected(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
    DrawLeds(-2147483647, expected);
    WaitUntil([&] { return View().LedCanvas().Image() == expected; });

    Select(PortMode::Direct);
    panel.SetValue(-1);
    WaitUntil([&] { return View().Direct().text() == "-1"; });
}

// The first push of 9 is painted once. The second equal push leaves nothing new, so even a forced
// Sync paints nothing more.
TEST_F(PortPanelTest, TheSameValueTwiceIsDrawnOnce) {
    Select(PortMode::Leds);
    const int before = View().LedCanvas().PaintCount();
    panel.SetValue(9);
    WaitUntil([&] { return View().LedCanvas().PaintCount() == before + 1; });
    panel.SetValue(9);
    View().Sync();  // what every later frame does
    EXPECT_EQ(View().LedCanvas().PaintCount(), before + 1);
}

// A click writes into the model at once, with no frame to wait for. Toggles 2 and 31 give
// 0x80000004; lifting toggle 31 again leaves 4.
TEST_F(PortPanelTest, AClickedToggleIsReadAtOnce) {
    QTest::mouseClick(&View().Toggle(2), Qt::LeftButton);
    QTest::mouseClick(&View().Toggle(31), Qt::LeftButton);
    EXPECT_EQ(panel.GetValue(), static_cast<Word>(0x80000004u));
    QTest::mouseClick(&View().Toggle(31), Qt::LeftButton);  // up again
    EXPECT_EQ(panel.GetValue(), 4);
}

// Letters, spaces, '$' and a typed '-' are all dropped, leaving "1234". A minus sign already
// written by the program stays: appending "0" to "-5" gives -50, and the 'x' is dropped.
TEST_F(PortPanelTest, TheDirectFieldTakesDigitsOnly) {
    Select(PortMode::Direct);
    DigitField& field = View().Direct();
    field.setFocus();
    field.selectAll();  // replaces the "0" that the view change pushed
    QTest::keyClicks(&field, "1a2-3 $4");
    EXPECT_EQ(field.text(), "1234");
    EXPECT_EQ(panel.GetValue(), 1234);
    // A value the program wrote stays editable by digits.
    panel.SetValue(-5);
    WaitUntil([&] { return field.text() == "-5"; });
    field.end(false);
    QTest::keyClicks(&field, "0x");
    EXPECT_EQ(field.text(), "-50");
    EXPECT_EQ(panel.GetValue(), -50);
}

TEST_F(PortPanelTest, XShowsTheValueAgainInTheField) {
    Select(PortMode::Direct);
    panel.SetValue(7);
    DigitField& field = View().Direct();
    WaitUntil([&] { return field.text() == "7"; });
    field.clear();
    QTest::keyClicks(&field, "123");
    // The click only emits widgetEvent, so Redisplay is called directly, as the shell would do.
    // The typed "123" is then replaced by the port value 7.
    QTest::mouseClick(&View().RedisplayButton(), Qt::LeftButton);  // routed by the shell
    panel.Redisplay();
    EXPECT_EQ(field.text(), "7");
    EXPECT_EQ(panel.GetValue(), 7);
}

// The PortPanel owns its view. Resetting it deletes the view, the QPointer goes null, and no combo
// box is left under the window.
TEST(PortPanelLifetime, FreeDestroysTheContainer) {
    Board board;
    QWidget window;
    auto panel = std::make_unique<PortPanel>(board, 0, 0, 0, &window);
    QPointer<PortPanelView> view = panel->View();
    ASSERT_TRUE(view);
    panel.reset();
    EXPECT_FALSE(view);
    EXPECT_TRUE(window.findChildren<QComboBox*>().isEmpty());
}

}  // namespace
}  // namespace tavrin
