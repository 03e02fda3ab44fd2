/*
 * Builds the fixed-size main window: a board picture, four port panels, and the Programmer and
 * Control groups, with every widget placed at absolute coordinates. The window's own widgets are
 * registered under ids, so button clicks and panel events all reach OnWidgetEvent and are routed
 * from there. Programm reads the source file, then resets and clears the controller before parsing
 * into it; Clear does the same reset without parsing; Run starts the controller. Poll follows the
 * controller's running word and switches the buttons, and after a started run ends it queues
 * ReportRunEnd to show a fault. BeginShutdown stops all polling and message boxes before the
 * window goes away.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "app/source_file.h"
#include "parser/parser.h"

namespace tavrin {

namespace {

// The top-left corner and group title of one port panel; kPanelPlaces lists them in panel index
// order, so panels_[0] is "Port A" at (10, 10).
struct PanelPlace {
    int x;
    int y;
    const char* title;
};
constexpr std::array<PanelPlace, kPanelCount> kPanelPlaces = {{
    {10, 10, "Port A"},
    {400, 10, "Port B"},
    {10, 200, "Port C"},
    {400, 200, "Port D"},
}};

// With no argument this gives the bare prefix, which is the label shown while nothing is
// programmed; with a name it gives e.g. "Programmed: blink.asm".
QString Programmed(const QString& file = QString()) {
    return QString::fromLatin1(kProgrammedPrefix) + file;
}

}  // namespace

// Places a widget at absolute coordinates and, unless the id is kNoWidget, tags it and records it
// in widgets_ for WidgetById; it returns the same pointer typed as W, so callers keep the concrete
// widget type.
template <class W>
W* MainWindow::Add(WidgetId id, W* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, width, height);
    if (id != kNoWidget) {
        SetWidgetId(*widget, id);
        widgets_[id] = widget;
    }
    return widget;
}

MainWindow::MainWindow(Controller& controller, IDialogs& dialogs, const QString& sourceFileName,
                       const QImage& board, std::function<void()> onClose)
    : controller_(controller),
      dialogs_(dialogs),
      onClose_(std::move(onClose)),
      sourceFileName_(sourceFileName) {
    // The hints list a title, system menu, minimize and close button but no maximize hint, which
    // fits the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tavrin"));
    // Every child is placed at absolute coordinates inside 615 by 510, so the window cannot be
    // resized.
    setFixedSize(kClientWidth, kClientHeight);
    // The layout's 20-pixel rows were made for a compact dialog font; at the
    // toolkit's default size the longest view name would be clipped.
    QFont compact = font();
    compact.setPointSize(8);
    setFont(compact);

    // In the order of the layout table, which is also the stacking order.
    auto* picture = Add(ids::kBoard, new QLabel(this), 250, 100, 112, 168);
    picture->setPixmap(QPixmap::fromImage(board));

    // Each panel's view forwards its widget events to OnWidgetEvent, the same entry point the
    // command buttons use.
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        const PanelPlace& place = kPanelPlaces[i];
        panels_[i] =
            std::make_unique<PortPanel>(place.x, place.y, QString::fromLatin1(place.title), this);
        connect(panels_[i]->View(), &PortPanelView::widgetEvent, this, &MainWindow::OnWidgetEvent);
    }

    Add(ids::kProgrammer, new QGroupBox(QStringLiteral("Programmer"), this), 10, 370, 595, 75);
    fileField_ = Add(ids::kFile, new QLineEdit(sourceFileName_, this), 20, 390, 490, 20);
    // Read-only, so the path changes only through Load's file dialog; the palette below forces a
    // white background whatever colour the style gives a read-only field.
    fileField_->setReadOnly(true);
    QPalette white = fileField_->palette();
    white.setColor(QPalette::Base, QColor(255, 255, 255));
    fileField_->setPalette(white);
    load_ = Add(ids::kLoad, new QPushButton(QStringLiteral("Load"), this), 515, 390, 85, 20);
    programm_ =
        Add(ids::kProgramm, new QPushButton(QStringLiteral("Programm"), this), 515, 415, 85, 20);
    clear_ = Add(ids::kClear, new QPushButton(QStringLiteral("Clear"), this), 470, 415, 40, 20);
    programmed_ = Add(ids::kProgrammed, new QLabel(Programmed(), this), 20, 417, 400, 20);
    programmed_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Add(ids::kControl, new QGroupBox(QStringLiteral("Control"), this), 10, 450, 595, 50);
    run_ = Add(ids::kRun, new QPushButton(QStringLiteral("Run"), this), 20, 470, 70, 20);
    stop_ = Add(ids::kStop, new QPushButton(QStringLiteral("Stop"), this), 95, 470, 70, 20);
    reset_ = Add(ids::kReset, new QPushButton(QStringLiteral("Reset"), this), 170, 470, 70, 20);

    // Each click handler captures its button's id once, at connect time, so a click is routed
    // exactly like an event raised by id.
    for (QPushButton* button : {load_, programm_, clear_, run_, stop_, reset_}) {
        const WidgetId id = WidgetIdOf(button);
        connect(button, &QPushButton::clicked, this, [this, id] { OnWidgetEvent(id); });
    }

    // The shortcuts only emit signals; opening the inspector or editor is left to whoever connects
    // to them.
    auto* inspector = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(inspector, &QShortcut::activated, this, &MainWindow::inspectorRequested);
    auto* editor = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(editor, &QShortcut::activated, this, &MainWindow::editorRequested);

    // Centres the window in the primary screen's available area: for 1920 by 1040 at the origin
    // the centre is (959, 519), minus (307, 255) puts the corner at (652, 264). With no primary
    // screen the default position stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }

    // Polled at every event of the application, and on a timer so that a
    // program that stops by itself frees the buttons without a mouse move.
    qApp->installEventFilter(this);
    pollTimer_.setInterval(kPollMilliseconds);
    connect(&pollTimer_, &QTimer::timeout, this, &MainWindow::Poll);
    pollTimer_.start();
}

MainWindow::~MainWindow() {
    // Without this, events arriving after destruction would call Poll on a destroyed window.
    qApp->removeEventFilter(this);
    // The panels go before the window's widgets, which hold their containers.
    for (auto& panel : panels_) panel.reset();
}

// Non-owning pointers; panels_ keeps ownership.
std::array<IPortPanel*, kPanelCount> MainWindow::Panels() const {
    std::array<IPortPanel*, kPanelCount> panels{};
    for (std::size_t i = 0; i < kPanelCount; ++i) panels[i] = panels_[i].get();
    return panels;
}

// Null for every id never passed to Add, since only Add fills widgets_.
QWidget* MainWindow::WidgetById(WidgetId id) const {
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

// Installed on the whole application, so it polls on every event of any object; only a
// double-click on the board picture is swallowed, and every other event passes on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    Poll();
    if (event->type() == QEvent::MouseButtonDblClick && watched == WidgetById(ids::kBoard)) {
        emit inspectorRequested();
        return true;
    }
    return false;
}

QString MainWindow::FileFieldText() const {
    return fileField_->text();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Shutdown comes first, so anything onClose_ tears down cannot trigger a poll or a message box
    // on this window.
    BeginShutdown();
    if (onClose_) onClose_();
    event->accept();
}

void MainWindow::BeginShutdown() {
    shuttingDown_ = true;
    pollTimer_.stop();
}

void MainWindow::Poll() {
    if (shuttingDown_ || polling_) return;
    // Switching the buttons sends events that come back here; a nested poll
    // that saw the run end would be overwritten by the rest of this one. So
    // polls do not nest, and this one looks again until the state it applied
    // is still the state of the run.
    polling_ = true;
    // previousRunning_ starts at -1, which differs from the 0 of an idle controller, so the first
    // poll still applies the button states.
    Word running = controller_.IsRunning();
    while (running != previousRunning_) {
        previousRunning_ = running;
        ApplyButtonStates(running != 0);
        running = controller_.IsRunning();
    }
    polling_ = false;
    // Checked after the loop, so the end of a run is queued once, and only when the final state
    // seen is idle.
    if (runUnreported_ && running == 0) {
        runUnreported_ = false;
        // Not from inside the event filter: a modal box there would run its
        // own loop in the middle of another object's event.
        QMetaObject::invokeMethod(this, &MainWindow::ReportRunEnd, Qt::QueuedConnection);
    }
}

// Load is never disabled; Stop is enabled only while running, and every other command only while
// idle.
void MainWindow::ApplyButtonStates(bool running) {
    programm_->setEnabled(!running);
    clear_->setEnabled(!running);
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    reset_->setEnabled(!running);
    emit runningChanged(running);
}

void MainWindow::ReportRunEnd() {
    // Queued, so it runs later: if a new run started in between, there is nothing to report yet.
    if (controller_.IsRunning() != 0) return;
    controller_.Wait();
    // A run that ends for any reason but a fault ends silently.
    if (controller_.LastHalt() != HaltReason::Fault) return;
    Message(MessageIcon::Error, QStringLiteral("Error"),
            QStringLiteral("The program stopped on a machine fault: ") +
                QString::fromStdString(FaultReport(controller_.GetFault())));
}

void MainWindow::Message(MessageIcon icon, const QString& title, const QString& text) {
    if (shuttingDown_) return;
    dialogs_.Message(this, icon, title, text);
}

// Panel mode selectors are checked first, then panel redisplay buttons, and only then the window's
// commands, so a panel claiming an id takes it from the window's switch.
void MainWindow::OnWidgetEvent(WidgetId id) {
    if (shuttingDown_) return;
    for (auto& panel : panels_) {
        if (panel->GetModeSelector() == id) {
            panel->OnModeSelected();
            return;
        }
    }
    for (auto& panel : panels_) {
        if (panel->GetRedisplayButton() == id) {
            panel->Redisplay();
            return;
        }
    }
    // The commands that change memory or registers are refused during a run
    // even when they come from elsewhere than the disabled buttons.
    const bool idle = controller_.IsRunning() == 0;
    switch (id) {
        // Load and Stop are the only commands also accepted during a run.
        case ids::kLoad:
            Load();
            break;
        case ids::kProgramm:
            if (idle) Programm();
            break;
        case ids::kClear:
            if (idle) ClearCommand();
            break;
        case ids::kRun:
            if (idle) RunCommand();
            break;
        case ids::kStop:
            controller_.Stop();
            break;
        case ids::kReset:
            if (idle) {
                controller_.Wait();
                controller_.Reset();
            }
            break;
        default:
            break;
    }
}

void MainWindow::Load() {
    // If the dialog is cancelled or returns an empty name, sourceFileName_ becomes empty while the
    // field keeps its old text; Programm rereads the field, so it still uses that old path.
    sourceFileName_ = fileField_->text();
    const std::optional<QString> chosen =
        dialogs_.OpenFile(this, QStringLiteral("Choose Source File"), sourceFileName_,
                          QString::fromLatin1(kSourceFilter));
    sourceFileName_ = chosen.value_or(QString());
    if (!sourceFileName_.isEmpty()) fileField_->setText(sourceFileName_);
}

void MainWindow::Programm() {
    sourceFileName_ = fileField_->text();
    if (sourceFileName_.isEmpty()) {
        Message(MessageIcon::Error, QStringLiteral("Error"),
                QStringLiteral("Please load a source file first"));
        return;
    }
    const std::optional<std::string> source = ReadSourceFile(sourceFileName_);
    if (!source) {
        Message(MessageIcon::Error, QStringLiteral("Error"), QStringLiteral("Can't open file!"));
        return;
    }
    Parser parser;
    // Wait, Reset and Clear come before parsing, so the parser writes into an idle, reset and
    // emptied controller.
    controller_.Wait();
    controller_.Reset();
    controller_.Clear();
    // A nonzero result means the parse succeeded.
    if (parser.Parse(controller_, *source) != 0) {
        recordSources_ = parser.RecordSources();
        // The label shows only the file part, e.g. "C:/src/blink.asm" shows as "Programmed:
        // blink.asm".
        programmed_->setText(Programmed(FilePart(sourceFileName_)));
        emit programmed(true, 0, QString());
        Message(MessageIcon::Information, QStringLiteral("Ok"),
                QStringLiteral("Source loaded and \u00B5C programmed ;)"));
    } else {
        // On failure the record sources and the label are reset, because the controller was
        // already cleared above.
        recordSources_.clear();
        programmed_->setText(Programmed());
        const std::string errorText = parser.GetErrorText();
        emit programmed(
            false, parser.GetErrorLine(),
            QString::fromLatin1(errorText.data(), static_cast<qsizetype>(errorText.size())));
        // The message quotes source bytes: one byte, one character.
        const std::string report = ParserErrorReport(parser.GetErrorLine(), errorText);
        Message(MessageIcon::Error, QStringLiteral("Error"),
                QString::fromLatin1(report.data(), static_cast<qsizetype>(report.size())));
    }
}

void MainWindow::ClearCommand() {
    // The same reset sequence Programm uses, without parsing, so memory is left empty.
    controller_.Wait();
    controller_.Reset();
    controller_.Clear();
    recordSources_.clear();
    programmed_->setText(Programmed());
    emit cleared();
}

void MainWindow::RunCommand() {
    // On a refused run runUnreported_ stays false, so no end-of-run report follows; on success the
    // immediate Poll switches the buttons without waiting for an event or the timer.
    if (controller_.Run() == Controller::kRunFailed) {
        Message(MessageIcon::Error, QStringLiteral("Error"),
                QString::fromStdString(controller_.RunError()));
        return;
    }
    runUnreported_ = true;
    Poll();
}

}  // namespace tavrin
