/*
 * Builds the window's controls, the canvas drawn over the feed's Timeline and the event list, and
 * runs a 16 ms frame timer while the window is shown. Each frame, Update reads the machine's step,
 * has the feed copy new events from the log, tells the canvas whether the timeline was reloaded or
 * grew, and refreshes the list around the cursor. A click or Enter on the canvas reaches TravelTo
 * through travelRequested, and the Save button writes the log to a value change dump in pieces.
 * After BeginShutdown, Update, TravelTo, SaveVcd and showEvent do nothing more.
 */
#include "desktop/timeline/timeline_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "desktop/source_file.h"
#include "session/shared_texts.h"
#include "timeline/vcd_writer.h"

namespace tavrin {

namespace {

// A colour's square and the word for what it marks, for the legend.
QString LegendEntry(const QColor& colour, TimelineText text) {
    // The event's text without its value: "OUT %1" gives "OUT".
    const QString word = TimelineQText(text, {""}).trimmed();
    // The label reads the entries as rich text, so the word is HTML-escaped and only the square
    // takes the colour.
    return QStringLiteral("<span style=\"color:%1\">\u25A0</span>&nbsp;%2")
        .arg(colour.name(), word.toHtmlEscaped());
}

// The system's reason for the last failure of a C library call.
QString SystemReason(int error) {
    // A zero error, where the failing step left errno unset, is reported as EIO.
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

}  // namespace

TimelineWindow::TimelineWindow(SessionModel& session, IDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), dialogs_(dialogs) {
    setWindowTitle(TimelineQText(TimelineText::WindowTitle));
    resize(1040, 600);

    fit_ = new QPushButton(TimelineQText(TimelineText::FitButton), this);
    fit_->setToolTip(QStringLiteral("%1 (F)").arg(fit_->text()));
    save_ = new QPushButton(TimelineQText(TimelineText::SaveVcdButton), this);
    message_ = new QLabel(this);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setWordWrap(true);
    auto* legend = new QLabel(this);
    QStringList entries;
    // One entry per source of a change, in the canvas's own colours.
    for (const auto& [kind, text] : {std::pair{RunEventKind::PortWrite, TimelineText::PortWrite},
                                     std::pair{RunEventKind::PortInput, TimelineText::PortInput},
                                     std::pair{RunEventKind::PortStart, TimelineText::PortStart}})
        entries << LegendEntry(TimelineCanvas::SourceColour(kind), text);
    legend->setText(entries.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
    auto* controls = new QHBoxLayout;
    controls->addWidget(fit_);
    controls->addWidget(save_);
    controls->addSpacing(12);
    controls->addWidget(message_, 1);
    controls->addWidget(legend);

    // The canvas keeps a reference to the feed's Timeline, which the window owns for the canvas's
    // whole life.
    canvas_ = new TimelineCanvas(feed_.Model(), this);
    auto* list = new QWidget(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* listLabel = new QLabel(TimelineQText(TimelineText::EventsName), list);
    events_ = new QListWidget(list);
    events_->setAccessibleName(TimelineQText(TimelineText::EventsName));
    events_->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(events_);
    listLayout->addWidget(listLabel);
    listLayout->addWidget(events_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(canvas_);
    splitter->addWidget(list);
    // Extra height goes to the drawing; the list keeps its size.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({420, 150});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(splitter, 1);

    connect(fit_, &QPushButton::clicked, canvas_, &TimelineCanvas::Fit);
    connect(save_, &QPushButton::clicked, this, &TimelineWindow::SaveVcd);
    connect(canvas_, &TimelineCanvas::cursorMoved, this, &TimelineWindow::ShowEventsAround);
    connect(canvas_, &TimelineCanvas::travelRequested, this,
            [this](qint64 timeUs) { TravelTo(timeUs); });
    // A new program or a reset empties the timeline at the next frame; an
    // old message no longer applies.
    connect(&session_, &SessionModel::programmed, this, [this] { Say({}, false); });
    connect(&session_, &SessionModel::cleared, this, [this] { Say({}, false); });

    // The timer is only set up here; showEvent starts it. The Update below fills the canvas before
    // the first showing.
    frameTimer_.setInterval(kFrameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, this, &TimelineWindow::Update);
    canvas_->setFocus();
    Update();
}

TimelineWindow::~TimelineWindow() = default;

QString TimelineWindow::MessageText() const {
    return message_->text();
}

void TimelineWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After BeginShutdown, showing the window starts no frames.
    if (shuttingDown_) return;
    Update();
    frameTimer_.start();
}

void TimelineWindow::hideEvent(QHideEvent* event) {
    // Nobody looks: no events are copied until it is shown again.
    frameTimer_.stop();
    QWidget::hideEvent(event);
}

void TimelineWindow::BeginShutdown() {
    shuttingDown_ = true;
    frameTimer_.stop();
}

void TimelineWindow::Update() {
    if (shuttingDown_) return;
    Controller& controller = session_.Machine();
    // The machine is asked once per frame, so running and step belong to the same moment.
    const bool running = controller.IsRunning() != 0;
    std::uint64_t step = 0;
    if (running) {
        // The request for a copy also has the run hand over its events.
        controller.Snapshot(snapshot_);
        step = snapshot_.steps;
    } else {
        step = controller.StepCount();
    }
    // At most kMostPerLook events are read per frame, so a fast run catches up over several
    // frames.
    const TimelineFeed::News news = feed_.Look(controller.Events());
    // A reload redraws everything, so events added by the same look need no Grew.
    if (news.reloaded) {
        canvas_->Reloaded();
    } else if (news.added) {
        canvas_->Grew(news.oldEndUs, news.lanesChanged);
    }
    canvas_->SetMachineStep(step);
    // Saving is allowed only while halted. The refusal of a travel during a run clears once the
    // run stops.
    if (running != running_) {
        running_ = running;
        save_->setEnabled(!running);
        if (!running && sayingRunning_) Say({}, false);
    }
    // listDue_ keeps a list change that was held back, so a later frame shows it even when no
    // events came.
    if (news.reloaded || news.added || listDue_) ShowEventsAround();
}

void TimelineWindow::ShowEventsAround() {
    // While running, the list changes at most every 250 ms. With calls at 0, 100 and 300 ms, the
    // first and last show and the one at 100 only sets listDue_.
    if (running_ && listShown_.isValid() && listShown_.elapsed() < kListMilliseconds) {
        listDue_ = true;
        return;
    }
    listDue_ = false;
    listShown_.start();
    const Timeline& timeline = feed_.Model();
    const std::int64_t cursor = canvas_->CursorTime();
    const EventLines lines = timeline.EventsAround(cursor, kEventsAround, kEventsAround);
    std::vector<std::string> all = lines.before;
    const std::string at = TimelineTextFilled(
        TimelineText::CursorAt, {MillisecondsText(cursor), std::to_string(canvas_->CursorStep())});
    all.push_back(at);
    all.insert(all.end(), lines.after.begin(), lines.after.end());
    // An unchanged list is left alone, so its selection and a screen reader's place stay.
    if (all == shownEvents_) return;
    shownEvents_ = std::move(all);
    events_->clear();
    for (const std::string& line : shownEvents_) events_->addItem(QString::fromStdString(line));
    // The cursor's own line stands out, and is the list's current item.
    QListWidgetItem* cursorItem = events_->item(static_cast<int>(lines.before.size()));
    QFont bold = cursorItem->font();
    bold.setBold(true);
    cursorItem->setFont(bold);
    events_->setCurrentItem(cursorItem);
    events_->scrollToItem(cursorItem, QAbstractItemView::PositionAtCenter);
}

void TimelineWindow::Say(const QString& text, bool problem) {
    // Each message ends the running refusal. TravelTo sets the flag again after its own Say.
    sayingRunning_ = false;
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, problem ? QColor(190, 0, 0) : QColor(90, 90, 90));
    message_->setPalette(palette);
    message_->setText(text);
}

void TimelineWindow::TravelTo(std::int64_t timeUs) {
    if (shuttingDown_) return;
    const std::uint64_t step = feed_.Model().StepAt(timeUs);
    const TravelResult result = session_.Travel(step);
    const std::string limit = std::to_string(result.limit);
    switch (result.outcome) {
        case TravelOutcome::Done:
            Say({}, false);
            // The canvas follows the new step at once instead of at the next frame; while hidden,
            // no frames come.
            Update();
            break;
        case TravelOutcome::Running:
            Say(TimelineQText(TimelineText::TravelWhileRunning), true);
            sayingRunning_ = true;
            break;
        case TravelOutcome::BeforeEarliest:
            Say(TimelineQText(TimelineText::TravelBeforeEarliest, {limit}), true);
            break;
        case TravelOutcome::BeyondEnd:
            Say(TimelineQText(TimelineText::TravelBeyondEnd, {limit}), true);
            break;
    }
}

void TimelineWindow::SaveVcd() {
    // The Save button is disabled during a run; this also refuses a call made another way.
    if (shuttingDown_ || session_.IsRunning()) return;
    Controller& controller = session_.Machine();
    controller.Wait();  // a run that is still ending
    QString initial = savedPath_;
    // The first default is the source's name with .vcd in its folder, so blink.asm gives
    // blink.vcd; without a source it is run.vcd.
    if (initial.isEmpty()) {
        const QFileInfo source(session_.SourceFile());
        initial =
            session_.SourceFile().isEmpty()
                ? QStringLiteral("run.vcd")
                : source.absoluteDir().filePath(source.completeBaseName() + QStringLiteral(".vcd"));
    }
    const std::optional<QString> chosen =
        dialogs_.SaveFile(this, TimelineQText(TimelineText::SaveVcdTitle), initial,
                          TimelineQText(TimelineText::VcdFilter));
    if (!chosen || chosen->isEmpty()) return;
    const QString path = *chosen;

    // The run as the log keeps it, in pieces, so that a long one is never
    // copied whole.
    VcdWriter writer;
    std::vector<RunEvent> piece;
    std::uint64_t from = 0;
    std::int64_t lastUs = 0;
    for (;;) {
        piece.clear();
        // CopyFrom returns the number of the first event copied, which is past `from` when the log
        // has dropped older ones; `from` then moves past the piece.
        const std::uint64_t first = controller.Events().CopyFrom(from, piece, std::size_t{1} << 16);
        if (piece.empty()) break;
        writer.Add(piece);
        lastUs = piece.back().timeUs;
        from = first + piece.size();
    }
    // Up to where the run got to: the run's clock when the machine stands
    // there, else the last event's time (the clock was left there).
    const std::uint64_t endStep = controller.RecordedSteps();
    // When the machine stands at the last recorded step, the dump runs to the later of the last
    // event and the run's clock, e.g. 1200 and 1500 µs give 1500.
    const std::int64_t endUs =
        controller.StepCount() == endStep ? std::max(lastUs, controller.RunTimeUs()) : lastUs;

    const std::string file = QFile::encodeName(path).toStdString();
    // Cleared so that an errno found afterwards comes from this open or write.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const bool opened = static_cast<bool>(out);
    bool written = false;
    if (opened) {
        written = writer.Finish(endStep, endUs, out);
        out.close();
        // Closing flushes what is still buffered, so a write that fails only then is caught too.
        written = written && !out.fail();
    }
    if (!written) {
        // Read before std::remove, which may set errno itself.
        const int error = errno;
        // Half a dump would read as a shorter run.
        if (opened) std::remove(file.c_str());
        dialogs_.Message(
            this, MessageIcon::Error, QStringLiteral("Error"),
            TimelineQText(TimelineText::VcdNotWritten,
                          {FilePart(path).toStdString(), SystemReason(error).toStdString()}));
        return;
    }
    // The next save starts from this path.
    savedPath_ = path;
    Say(QString::fromStdString(texts::FillIn(texts::kSaved, {FilePart(path).toStdString()})),
        false);
}

}  // namespace tavrin
