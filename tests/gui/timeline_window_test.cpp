// The timeline window over a real run: examples/timer_blink.asm on the
// extended board, run slowed until the timer has ticked, drawn, travelled in
// by click and key, navigated, and saved as a value change dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "desktop/application.h"
#include "desktop/code_editor.h"
#include "gui_test_support.h"
#include "session/shared_texts.h"
#include "timeline/timeline_texts.h"

namespace tavrin {
namespace {

using test::FakeDialogs;
using test::WaitUntil;

// Lane keys the tests look up in the timeline model; kMarks is the lane in which Changes finds the
// timer's ticks, as RunEventKind::Tick entries.
constexpr LaneId kPortA{LaneKind::Port, 0};
constexpr LaneId kPortB{LaneKind::Port, 1};
constexpr LaneId kLine0{LaneKind::Line, 0};
constexpr LaneId kMarks{LaneKind::Marks};

// Builds the QString from the view's explicit size, so the text needs no terminating null; the
// results are filled in with arg() against texts::kStepsRun and texts::kSaved.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each test gets a fresh Application with timer_blink.asm loaded on the extended board, the
// program processed through kProgramm, and the timeline window opened before any run starts.
class TimelineWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app = std::make_unique<Application>(
            dialogs, QStringList{"tavrin", QStringLiteral(TAVRIN_EXAMPLES "/timer_blink.asm")});
        app->Show();
        // The board is switched before kProgramm, so the records and their source lines are made
        // for the extended board.
        ASSERT_TRUE(app->Model().SetBoardKind(BoardKind::Extended));
        app->Window().OnWidgetEvent(ids::kProgramm);
        // RecordSources is indexed by the program counter further down to find the editor line, so
        // an empty table would make every later lookup meaningless.
        ASSERT_FALSE(app->Window().RecordSources().empty());
        // Opened before the run: it follows the run as it goes.
        emit app->Window().timelineRequested();
        ASSERT_NE(app->Timeline(), nullptr);
        ASSERT_TRUE(Timeline().isVisible());
    }
    void TearDown() override {
        // The check matters because an ASSERT in SetUp can return before app is created.
        if (app) app->Shutdown();
        // The next application of this test process starts on the classic board.
        QSettings(QStringLiteral("Tavrin"), QStringLiteral("Tavrin"))
            .setValue(QStringLiteral("board"), QStringLiteral("classic"));
    }

    TimelineWindow& Timeline() { return *app->Timeline(); }
    TimelineCanvas& Canvas() { return Timeline().Canvas(); }
    // The type needs the tavrin:: prefix because inside this class the member function Timeline()
    // hides the type name.
    const tavrin::Timeline& Model() { return Timeline().Model(); }
    Controller& Ctl() { return app->GetController(); }
    PortModel& Panel(int index) { return app->Window().Panel(index).Model(); }

    // A lane's changes, one column a microsecond so that none is thinned.
    std::vector<Change> Changes(LaneId lane) {
        // Without a run extent there is nothing to ask for, so no changes are returned.
        const std::optional<Extent> extent = Model().RunExtent();
        if (!extent) return {};
        // One column per microsecond from 0 to lastUs inclusive; for example, lastUs 4999 gives
        // end 5000 and 5000 columns, so each change keeps its own column and the entry's last
        // change is the only one in it.
        const std::int64_t end = extent->lastUs + 1;
        std::vector<Change> changes;
        for (const DrawEntry& entry :
             Model().Window(lane, 0, end, static_cast<std::uint32_t>(end)).entries)
            changes.push_back(entry.last);
        return changes;
    }
    // Counts only PortWrite entries, which leaves out the PortStart entry that gives the port its
    // value at the run's start.
    std::size_t Writes(LaneId lane) {
        std::size_t writes = 0;
        for (const Change& change : Changes(lane)) writes += change.kind == RunEventKind::PortWrite;
        return writes;
    }
    void StartSlowed() {
        // 100 instructions between two of the timer's ticks (every 100 ms).
        Ctl().SetSpeed(1000);
        app->Window().OnWidgetEvent(ids::kRun);
        // Returns only once the controller reports a running program, so callers can rely on a run
        // being under way.
        WaitUntil([&] { return Ctl().IsRunning() != 0; });
    }
    // The steps run in this order: request the stop, wait until the controller no longer runs,
    // wait on the controller, and only then pull the events the window has not yet read.
    void Stop() {
        app->Window().OnWidgetEvent(ids::kStop);
        WaitUntil([&] { return Ctl().IsRunning() == 0; });
        Ctl().Wait();
        // Without this call, Changes and Writes could miss the events logged after the window's
        // last look during the run.
        Timeline().Update();  // the run's last events
    }
    // Runs until the timer has ticked twice and the handler has written Port
    // A as often, as the window saw it during the run.
    void RunTwoTicks() {
        StartSlowed();
        // The condition reads the window's own model, so it is met only because the timeline,
        // opened in SetUp, keeps taking in events while the run goes on.
        WaitUntil([&] { return Changes(kMarks).size() >= 2 && Writes(kPortA) >= 2; });
        Stop();
    }
    // Clicks the drawings at a time, on Port A's row.
    void ClickAt(std::int64_t timeUs) {
        // XOf gives a fractional x, which is rounded to the nearest pixel; the y is the middle of
        // Port A's row, so the click lands on the plot and not on a lane name.
        const QPoint at(static_cast<int>(std::lround(Canvas().XOf(timeUs))),
                        Canvas().LaneRect(kPortA).center().y());
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at);
    }
    // Returns 0 both when the lane has no change up to that step and when the lane is missing;
    // only the latter adds a failure, and the test carries on.
    Word ValueAtStep(LaneId lane, std::uint64_t step) {
        for (const LaneValue& value : Model().ValuesAtStep(step)) {
            if (value.lane == lane) return value.change ? value.change->value : 0;
        }
        ADD_FAILURE() << "no such lane";
        return 0;
    }

    // Saved files go here, and QTemporaryDir removes the directory with its contents when the
    // fixture is destroyed.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // Declared after dialogs, so it is destroyed first; the Application is therefore never left
    // holding a destroyed FakeDialogs.
    std::unique_ptr<Application> app;
};

// The columns of the image around x (the marks are two pixels wide) within `rows`.
bool HasColour(const QImage& image, double x, const QRect& rows, const QColor& colour) {
    // The three columns x-1, x and x+1 (x truncated) cover a two-pixel mark whatever the fraction
    // of x; the row loop includes rows.bottom().
    for (int column = static_cast<int>(x) - 1; column <= static_cast<int>(x) + 1; ++column) {
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            if (image.pixelColor(column, y) == colour) return true;
        }
    }
    return false;
}

// Collects one pixel column over the given rows, so two places on the same lane can be compared as
// a whole.
QList<QColor> Column(const QImage& image, int x, const QRect& rows) {
    QList<QColor> column;
    for (int y = rows.top(); y <= rows.bottom(); ++y) column << image.pixelColor(x, y);
    return column;
}

TEST_F(TimelineWindowTest, ShowsTheTicksAndTheLedPortsChangesAsTheRunGoes) {
    RunTwoTicks();
    const std::vector<LaneId> lanes = Model().Lanes();
    // The End lane is expected as well, next to the four named lanes.
    for (const LaneId lane : {kPortA, kPortB, kLine0, kMarks, LaneId{LaneKind::End}})
        EXPECT_NE(std::find(lanes.begin(), lanes.end(), lane), lanes.end())
            << Timeline::LaneName(lane);

    // Each tick enters line 0's handler, which turns Port A's LED over.
    const std::vector<Change> ticks = Changes(kMarks);
    const std::vector<Change> portA = Changes(kPortA);
    ASSERT_GE(ticks.size(), 2u);
    ASSERT_GE(portA.size(), 3u);
    // The first Port A entry is the port's value at the start of the run; the handler's writes
    // follow it.
    EXPECT_EQ(portA[0].kind, RunEventKind::PortStart);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ticks[i].kind, RunEventKind::Tick);
        EXPECT_EQ(portA[i + 1].kind, RunEventKind::PortWrite);
        // The handler turns the LED over, so the first write after the first tick is 1 and the
        // next one is 0.
        EXPECT_EQ(portA[i + 1].value, i == 0 ? 1 : 0);
        EXPECT_GT(portA[i + 1].step, ticks[i].step);
    }
    // The main loop counted on Port B before the first tick.
    EXPECT_EQ(Writes(kPortB), 1u);

    // Drawn: the OUT's mark where Port A changed, none in the middle of its
    // values; the ticks' marks likewise.
    Canvas().Fit();
    const QImage image = Canvas().grab().toImage();
    const QRect portARows = Canvas().LaneRect(kPortA);
    const QRect marksRows = Canvas().LaneRect(kMarks);
    const QColor out = TimelineCanvas::SourceColour(RunEventKind::PortWrite);
    const double change = Canvas().XOf(portA[1].timeUs);
    // A quarter of the way from the first write to the second: with x of 100 and 300, between is
    // (300 + 300) / 4 = 150, well clear of either mark.
    const double between = (Canvas().XOf(portA[1].timeUs) * 3 + Canvas().XOf(portA[2].timeUs)) / 4;
    EXPECT_TRUE(HasColour(image, change, portARows, out));
    EXPECT_FALSE(HasColour(image, between, portARows, out));
    // Beyond the missing OUT colour, the whole column at the change must differ from a column
    // inside a stretch of one value.
    EXPECT_NE(Column(image, static_cast<int>(change), portARows),
              Column(image, static_cast<int>(between), portARows));
    EXPECT_TRUE(
        HasColour(image, Canvas().XOf(ticks[0].timeUs), marksRows, TimelineCanvas::TickColour()));
    EXPECT_FALSE(HasColour(image,
                           (Canvas().XOf(ticks[0].timeUs) + Canvas().XOf(ticks[1].timeUs)) / 2,
                           marksRows, TimelineCanvas::TickColour()));
}

TEST_F(TimelineWindowTest, AClickOrEnterTravelsAndTheInspectorPanelsAndEditorFollow) {
    app->ShowInspector();
    app->ShowEditor();
    RunTwoTicks();
    const std::vector<Change> portA = Changes(kPortA);
    ASSERT_GE(portA.size(), 3u);
    Canvas().Fit();

    // A click between the LED's first OUT and its second: it was on.
    ClickAt((portA[1].timeUs + portA[2].timeUs) / 2);
    // The step is derived from the cursor time the click set, not from the click's x, which has
    // been rounded to a pixel.
    const std::uint64_t step = Model().StepAt(Canvas().CursorTime());
    EXPECT_GE(step, portA[1].step);
    EXPECT_LT(step, portA[2].step);
    EXPECT_EQ(Ctl().StepCount(), step);
    EXPECT_TRUE(Timeline().MessageText().isEmpty()) << Timeline().MessageText().toStdString();
    EXPECT_TRUE(app->Inspector()->StatusText().contains(Text(texts::kStepsRun).arg(step)))
        << app->Inspector()->StatusText().toStdString();
    // Polled rather than read at once, so the check also holds if the panel's value arrives after
    // the travel returns.
    WaitUntil([&] { return Panel(0).GetValue() == 1; });
    EXPECT_EQ(Panel(1).GetValue(), ValueAtStep(kPortB, step));
    const Word cp = Ctl().State().cp.Get();
    // blockNumber counts from 0 while the record's line counts from 1, hence the +1; cp picks the
    // record the controller now stands at.
    EXPECT_EQ(app->Editor()->Editor().textCursor().blockNumber() + 1,
              app->Window().RecordSources().at(static_cast<std::size_t>(cp)).line);

    // Home and Enter on the keyboard: the run's start, the LED off again.
    Canvas().setFocus();
    // Home only moves the cursor to the run's start; Return is what travels to the cursor's step.
    QTest::keyClick(&Canvas(), Qt::Key_Home);
    QTest::keyClick(&Canvas(), Qt::Key_Return);
    EXPECT_EQ(Ctl().StepCount(), Model().StepAt(Model().RunExtent()->firstUs));
    EXPECT_TRUE(
        app->Inspector()->StatusText().contains(Text(texts::kStepsRun).arg(Ctl().StepCount())));
    WaitUntil([&] { return Panel(0).GetValue() == 0; });
    // At the run's start the program counter is back at the first record.
    EXPECT_EQ(Ctl().State().cp.Get(), 0);
}

TEST_F(TimelineWindowTest, TravelIsRefusedWhileRunningWithAMessageThatGoesWhenItHalts) {
    StartSlowed();
    // Clicking needs a known run extent, so the test waits until the window has taken in at least
    // one event.
    WaitUntil([&] { return Model().RunExtent().has_value(); });
    // Counts travelled signals, so the test can show that the refused click emitted none.
    QSignalSpy travelled(&app->Model(), &SessionModel::travelled);
    ClickAt(Model().RunExtent()->firstUs);
    EXPECT_EQ(Timeline().MessageText(), TimelineQText(TimelineText::TravelWhileRunning));
    EXPECT_NE(Ctl().IsRunning(), 0);
    EXPECT_EQ(travelled.count(), 0);
    // Asking the model directly is refused the same way, with the Running outcome.
    EXPECT_EQ(app->Model().Travel(0).outcome, TravelOutcome::Running);
    EXPECT_FALSE(Timeline().SaveButton().isEnabled());
    Stop();
    EXPECT_TRUE(Timeline().MessageText().isEmpty());
    EXPECT_TRUE(Timeline().SaveButton().isEnabled());
}

TEST_F(TimelineWindowTest, ANewProgramEmptiesItAndTheNextRunIsShownWhole) {
    RunTwoTicks();
    // Zooming by 4 around the plot's middle stops the canvas from following the run, which the
    // ASSERT makes sure of before the new program is processed.
    Canvas().ZoomAround(4, Canvas().PlotRect().center().x());
    ASSERT_FALSE(Canvas().Following());
    app->Window().OnWidgetEvent(ids::kProgramm);
    // The window only sees the emptied log after Update.
    Timeline().Update();
    EXPECT_FALSE(Model().RunExtent().has_value());
    EXPECT_EQ(Timeline().EventList().count(), 1);  // the cursor's line alone

    StartSlowed();
    WaitUntil([&] { return Changes(kMarks).size() >= 1; });
    // A new run after the program was processed turns following back on, although the user zoomed
    // before.
    EXPECT_TRUE(Canvas().Following());
    Stop();
    const Extent extent = *Model().RunExtent();
    EXPECT_GE(Canvas().XOf(extent.firstUs), Canvas().PlotRect().left());
    EXPECT_LE(Canvas().XOf(extent.lastUs), Canvas().PlotRect().right());
}

#ifdef TAVRIN_VCD2FST
// Built only when TAVRIN_VCD2FST names a converter program; its path is a string literal joined to
// the command at compile time.
TEST_F(TimelineWindowTest, SaveVcdWritesADumpThatGtkwaveReads) {
    RunTwoTicks();
    const QString path = dir.filePath(QStringLiteral("blink.vcd"));
    // The answer is queued before the click, so the save dialog the button opens returns this
    // path.
    dialogs.fileAnswers.push_back(path);
    Timeline().SaveButton().click();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, FakeDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.shown.back().extra, TimelineQText(TimelineText::VcdFilter));
    EXPECT_EQ(Timeline().MessageText(), Text(texts::kSaved).arg(QStringLiteral("blink.vcd")));
    ASSERT_GT(QFileInfo(path).size(), 0);

    // Through the shell rather than QProcess: its vfork-style start leaves
    // ThreadSanitizer believing this process forked.
    const QString fst = dir.filePath(QStringLiteral("blink.fst"));
    const std::string command =
        "'" TAVRIN_VCD2FST "' '" + path.toStdString() + "' '" + fst.toStdString() + "' > /dev/null";
    // std::system returns a wait status, which WIFEXITED and WEXITSTATUS take apart: the converter
    // must have exited normally and with code 0.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(QFileInfo(fst).size(), 0);
}
#endif

TEST_F(TimelineWindowTest, AFailedSaveSaysWhyAndLeavesNoFile) {
    RunTwoTicks();
    // The directory "missing" does not exist inside the temporary directory, so opening the file
    // fails with ENOENT.
    const QString path = dir.filePath(QStringLiteral("missing/blink.vcd"));
    dialogs.fileAnswers.push_back(path);
    Timeline().SaveVcd();
    // Only the message boxes among the dialogs shown are kept, so the save dialog itself does not
    // count here.
    const std::vector<FakeDialogs::Shown> messages = dialogs.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().icon, MessageIcon::Error);
    EXPECT_EQ(messages.back().text,
              TimelineQText(TimelineText::VcdNotWritten, {"blink.vcd", std::strerror(ENOENT)}));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A cancelled dialog writes nothing and says nothing.
    const std::size_t shown = dialogs.shown.size();
    // No answer is queued any more, so the save dialog counts as cancelled: one more dialog, and
    // no new message.
    Timeline().SaveVcd();
    EXPECT_EQ(dialogs.shown.size(), shown + 1);
    EXPECT_EQ(dialogs.Messages().size(), messages.size());
}

TEST_F(TimelineWindowTest, ZoomPanAndTheCursorByWheelKeysAndDrag) {
    RunTwoTicks();
    Canvas().Fit();
    Canvas().setFocus();
    const QRect plot = Canvas().PlotRect();
    const int y = Canvas().LaneRect(kPortB).center().y();
    // Converts a widget x into a time, measured from the plot's left edge and not from the
    // widget's.
    const auto timeAt = [&](double x) {
        return Canvas().View().Start() + (x - plot.left()) * Canvas().View().UsPerPixel();
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        double zoom;  // the span before over the span after
        // The x whose time stays, if one does.
        std::function<std::optional<double>()> anchorX;
    };
    // A third of the way across the plot, away from both the middle and the cursor at 0.6, so an
    // anchor kept at the wrong point would show up.
    const double pointer = plot.left() + plot.width() / 3.0;
    // The cursor stays in view through the zooms below.
    Canvas().SetCursorTime(Canvas().View().TimeAt(plot.width() * 0.6));
    // Builds the wheel event by hand and sends it straight to the canvas, with the modifiers and
    // angle delta the cases need.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, QPoint delta) {
        QWheelEvent event(QPointF(pointer, y), Canvas().mapToGlobal(QPointF(pointer, y)), {}, delta,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Canvas(), &event);
    };
    const auto atPointer = [&]() -> std::optional<double> { return pointer; };
    const auto atCursor = [&]() -> std::optional<double> {
        return Canvas().XOf(Canvas().CursorTime());
    };
    const auto nowhere = []() -> std::optional<double> { return std::nullopt; };
    const std::vector<Case> cases = {
        {"Ctrl+wheel zooms in around the pointer",
         [&] {
             // One notch of 120 is expected to narrow the span by 1.25.
             wheel(Qt::ControlModifier, {0, 120});
         },
         1.25, atPointer},
        {"and out",
         [&] {
             // Two notches outwards: 1.25 × 1.25 = 1.5625, so the span grows by that much.
             wheel(Qt::ControlModifier, {0, -240});
         },
         1 / 1.5625, atPointer},
        {"+ zooms in around the cursor", [&] { QTest::keyClick(&Canvas(), Qt::Key_Plus); }, 1.5,
         atCursor},
        {"- zooms out", [&] { QTest::keyClick(&Canvas(), Qt::Key_Minus); }, 1 / 1.5, atCursor},
        {"a touchpad's pinch zooms",
         [&] {
             // A zoom gesture with the value 1.0 is expected to halve the span.
             QNativeGestureEvent event(Qt::ZoomNativeGesture,
                                       QPointingDevice::primaryPointingDevice(), 2,
                                       QPointF(pointer, y), QPointF(pointer, y),
                                       Canvas().mapToGlobal(QPointF(pointer, y)), 1.0, {});
             QCoreApplication::sendEvent(&Canvas(), &event);
         },
         2, atPointer},
        {"Shift+wheel pans",
         [&] {
             wheel(Qt::ShiftModifier, {0, 120});
         },
         1, nowhere},
        {"dragging pans",
         [&] {
             // Pressing at +300 and releasing at +200 drags the picture 100 pixels to the left
             // without any zoom.
             QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(plot.left() + 300, y));
             QTest::mouseMove(&Canvas(), QPoint(plot.left() + 200, y));
             QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(plot.left() + 200, y));
         },
         1, nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double span = Canvas().View().Span();
        const double start = Canvas().View().Start();
        // The anchor's time is taken before the action, so the check after it compares against the
        // old view.
        const std::optional<double> anchorX = c.anchorX();
        const double anchor = anchorX ? timeAt(*anchorX) : 0;
        c.act();
        EXPECT_NEAR(span / Canvas().View().Span(), c.zoom, 1e-6);
        if (anchorX) {
            // A pixel's worth of time is allowed, since the anchor can only be kept to the nearest
            // pixel.
            EXPECT_NEAR(timeAt(*anchorX), anchor, Canvas().View().UsPerPixel());
        } else {
            // Pans have no fixed anchor, so the test only checks that the view's start moved.
            EXPECT_NE(Canvas().View().Start(), start);
        }
        // Every zoom and pan, by wheel, key, gesture or drag, stops the canvas from following the
        // run.
        EXPECT_FALSE(Canvas().Following());
    }
    // The drag moved the picture by 100 pixels and did not travel.
    EXPECT_EQ(Ctl().StepCount(), Ctl().RecordedSteps());

    // The cursor: Home and End go to the run's ends, the arrows move it by a
    // fiftieth of the view; Fit shows the whole run again.
    const Extent extent = *Model().RunExtent();
    QTest::keyClick(&Canvas(), Qt::Key_Home);
    EXPECT_EQ(Canvas().CursorTime(), extent.firstUs);
    QTest::keyClick(&Canvas(), Qt::Key_Right);
    // One microsecond of tolerance allows for the cursor time being a whole number.
    EXPECT_NEAR(static_cast<double>(Canvas().CursorTime() - extent.firstUs),
                Canvas().View().Span() / 50, 1);
    QTest::keyClick(&Canvas(), Qt::Key_End);
    EXPECT_EQ(Canvas().CursorTime(), extent.lastUs);
    // The Fit button also turns following back on.
    Timeline().FitButton().click();
    EXPECT_TRUE(Canvas().Following());
    EXPECT_GE(Canvas().XOf(extent.firstUs), plot.left());
    EXPECT_LE(Canvas().XOf(extent.lastUs), plot.right());
}

TEST_F(TimelineWindowTest, APortsNameOrSpaceShowsItsBits) {
    RunTwoTicks();
    const QRect name = Canvas().LaneRect(kPortA);
    // x = 20 lies on the lane's name, left of the plot; the click both expands Port A and chooses
    // it as the current lane.
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(20, name.center().y()));
    EXPECT_TRUE(Model().Expanded(0));
    const LaneId bit0{LaneKind::PortBit, 0, 0};
    ASSERT_FALSE(Canvas().LaneRect(bit0).isEmpty());
    // The LED's bit follows Port A's value.
    const std::vector<Change> portA = Changes(kPortA);
    Canvas().SetCursorTime((portA[1].timeUs + portA[2].timeUs) / 2);
    // With the cursor between the first and second writes, Port A holds 1, so bit 0 reads "1".
    EXPECT_EQ(Canvas().ValueAtCursor(bit0), QStringLiteral("1"));
    EXPECT_EQ(Canvas().ValueAtCursor(kPortA),
              QString::fromStdString(Model().EventText(kPortA, portA[1])));

    // Space on the chosen lane (Port A, chosen by the click) hides them again.
    Canvas().setFocus();
    QTest::keyClick(&Canvas(), Qt::Key_Space);
    EXPECT_FALSE(Model().Expanded(0));
    EXPECT_TRUE(Canvas().LaneRect(bit0).isEmpty());
    // Down chooses Port B.
    QTest::keyClick(&Canvas(), Qt::Key_Down);
    QTest::keyClick(&Canvas(), Qt::Key_Space);
    EXPECT_TRUE(Model().Expanded(1));
}

TEST_F(TimelineWindowTest, TheEventsAroundTheCursorAreListedForScreenReaders) {
    RunTwoTicks();
    EXPECT_EQ(Canvas().accessibleName(), TimelineQText(TimelineText::CanvasName));
    EXPECT_FALSE(Canvas().accessibleDescription().isEmpty());
    EXPECT_EQ(Timeline().EventList().accessibleName(), TimelineQText(TimelineText::EventsName));

    const std::vector<Change> ticks = Changes(kMarks);
    Canvas().SetCursorTime(ticks[1].timeUs);
    // The list should hold the lines before the cursor, the cursor's own line, then the lines
    // after, each side limited by kEventsAround.
    const EventLines lines = Model().EventsAround(ticks[1].timeUs, TimelineWindow::kEventsAround,
                                                  TimelineWindow::kEventsAround);
    QStringList expected;
    for (const std::string& line : lines.before) expected << QString::fromStdString(line);
    expected << TimelineQText(
        TimelineText::CursorAt,
        {MillisecondsText(ticks[1].timeUs), std::to_string(Model().StepAt(ticks[1].timeUs))});
    for (const std::string& line : lines.after) expected << QString::fromStdString(line);
    QStringList shown;
    const QListWidget& list = Timeline().EventList();
    for (int row = 0; row < list.count(); ++row) shown << list.item(row)->text();
    EXPECT_EQ(shown, expected);
    // The cursor's own line is the current one.
    EXPECT_EQ(list.currentRow(), static_cast<int>(lines.before.size()));
}

TEST_F(TimelineWindowTest, OpenedFromTheInspectorsButtonAndCtrlL) {
    TimelineWindow* first = app->Timeline();
    first->hide();
    app->ShowInspector();
    QPushButton* button = nullptr;
    // The button is found by its text; if several match, the last one found is the one clicked.
    for (QPushButton* candidate : app->Inspector()->findChildren<QPushButton*>()) {
        if (candidate->text() == TimelineQText(TimelineText::OpenButton)) button = candidate;
    }
    ASSERT_NE(button, nullptr);
    button->click();
    // The same pointer as before shows that the button reuses the window hidden earlier rather
    // than making a new one.
    EXPECT_EQ(app->Timeline(), first);  // created once
    EXPECT_TRUE(first->isVisible());
    first->hide();
    app->Window().activateWindow();
    // Waits until the main window is active before sending Ctrl+L, so the key event goes to the
    // main window.
    WaitUntil([&] { return app->Window().isActiveWindow(); });
    QTest::keyClick(&app->Window(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), TimelineQText(TimelineText::WindowTitle));
}

}  // namespace
}  // namespace tavrin
