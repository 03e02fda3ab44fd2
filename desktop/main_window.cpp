/*
 * Builds the main window's fixed layout by absolute coordinates and records each of its own
 * widgets under an id. Every click, from its own buttons or from the port panels' views, goes
 * through OnWidgetEvent to the session model or to the matching panel. The title, file field,
 * button states and result messages follow signals of the session model. Poll is driven both by an
 * application-wide event filter on every event and by a timer. Both stop once BeginShutdown sets
 * shuttingDown_, which also silences message boxes.
 */
#include "desktop/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "assembler/assembly.h"
#include "board/panel_geometry.h"
#include "desktop/source_file.h"
#include "session/shared_texts.h"

namespace tavrin {

namespace {

// With no argument the label reads only the prefix, which is how the cleared and failed states
// show that nothing is programmed.
QString Programmed(const QString& file = QString()) {
    return QString::fromLatin1(kProgrammedPrefix) + file;
}

}  // namespace

// Places the widget at absolute coordinates. Unless the id is kNoWidget, it also tags the widget
// and stores it in widgets_ so WidgetById can find it. The widget comes back unchanged, so the
// caller can also keep it in a member.
template <class W>
W* MainWindow::Add(WidgetId id, W* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, width, height);
    if (id != kNoWidget) {
        SetWidgetId(*widget, id);
        widgets_[id] = widget;
    }
    return widget;
}

MainWindow::MainWindow(SessionModel& session, Board& board, IDialogs& dialogs,
                       const QImage& picture, std::function<void()> onClose)
    : session_(session), dialogs_(dialogs), onClose_(std::move(onClose)) {
    // A window with title, system menu, minimise and close buttons but no maximise hint, in
    // keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Called once by hand, since the boardKindChanged connection made below only covers later
    // changes.
    ShowBoardKind(session_.GetBoardKind());
    setFixedSize(kClientWidth, kClientHeight);
    // The layout's 20-pixel rows were made for a compact dialog font; at the
    // toolkit's default size the longest view name would be clipped.
    QFont compact = font();
    compact.setPointSize(8);
    setFont(compact);

    // In the order of the layout table, which is also the stacking order.
    auto* boardPicture = Add(ids::kBoard, new QLabel(this), 250, 100, 112, 168);
    boardPicture->setPixmap(QPixmap::fromImage(picture));

    // One panel per board port, each at its table position. Each view's widgetEvent is joined to
    // the same router as the window's own buttons.
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i) {
        const geometry::Point place = geometry::kPanelPlaces[i];
        panels_[i] = std::make_unique<PortPanel>(board, i, place.x, place.y, this);
        connect(panels_[i]->View(), &PortPanelView::widgetEvent, this, &MainWindow::OnWidgetEvent);
    }

    Add(ids::kProgrammer, new QGroupBox(QStringLiteral("Programmer"), this), 10, 370, 595, 75);
    fileField_ = Add(ids::kFile, new QLineEdit(session_.SourceFile(), this), 20, 390, 490, 20);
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

    // Each button's id is read back once here, so the lambda routes by id just as a panel's event
    // does.
    for (QPushButton* button : {load_, programm_, clear_, run_, stop_, reset_}) {
        const WidgetId id = WidgetIdOf(button);
        connect(button, &QPushButton::clicked, this, [this, id] { OnWidgetEvent(id); });
    }

    auto* inspector = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(inspector, &QShortcut::activated, this, &MainWindow::inspectorRequested);
    auto* editor = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(editor, &QShortcut::activated, this, &MainWindow::editorRequested);
    // Only a key: the fixed layout has no room for another button; the
    // inspector's row has one.
    auto* timeline = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(timeline, &QShortcut::activated, this, &MainWindow::timelineRequested);

    // Centres the window on the primary screen's free area. With no primary screen the window
    // keeps whatever position the toolkit gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }

    // From here on the window only reacts to the session model: file text, title, button states
    // and result messages all arrive through these signals.
    connect(&session_, &SessionModel::sourceFileChanged, fileField_, &QLineEdit::setText);
    connect(&session_, &SessionModel::boardKindChanged, this, &MainWindow::ShowBoardKind);
    connect(&session_, &SessionModel::runningChanged, this, &MainWindow::ApplyButtonStates);
    connect(&session_, &SessionModel::programmFinished, this, &MainWindow::ReportProgramm);
    connect(&session_, &SessionModel::cleared, this,
            [this] { programmed_->setText(Programmed()); });
    connect(&session_, &SessionModel::runFailed, this, [this](const QString& reason) {
        Message(MessageIcon::Error, QStringLiteral("Error"), reason);
    });
    // Not from inside the poll, which runs in the event filter: a modal box
    // there would run its own loop in the middle of another object's event.
    connect(&session_, &SessionModel::runEnded, this, &MainWindow::ReportRunEnd,
            Qt::QueuedConnection);

    // Polled at every event of the application, and on a timer so that a
    // program that stops by itself frees the buttons without a mouse move.
    qApp->installEventFilter(this);
    // The timer and the event filter both call Poll, which does nothing once shuttingDown_ is set.
    pollTimer_.setInterval(kPollMilliseconds);
    connect(&pollTimer_, &QTimer::timeout, this, &MainWindow::Poll);
    pollTimer_.start();
}

// The filter was installed on the application, which outlives the window. Removing it first stops
// Poll being called on a window that is being destroyed.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // The panels go before the window's widgets, which hold their containers.
    for (auto& panel : panels_) panel.reset();
}

// Yields null for any id that was not registered through Add, including the panels' ids.
QWidget* MainWindow::WidgetById(WidgetId id) const {
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

// Every event of any object in the application polls first. Only a double-click on the board
// picture is consumed and turned into an inspector request; all other events pass on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    Poll();
    if (event->type() == QEvent::MouseButtonDblClick && watched == WidgetById(ids::kBoard)) {
        emit inspectorRequested();
        return true;
    }
    return false;
}

// Shutdown begins before onClose_ runs, so nothing the callback triggers can poll or open a
// message box from this window.
void MainWindow::closeEvent(QCloseEvent* event) {
    BeginShutdown();
    if (onClose_) onClose_();
    event->accept();
}

void MainWindow::BeginShutdown() {
    shuttingDown_ = true;
    pollTimer_.stop();
}

// While running, only Stop is enabled among these buttons. Load is never touched, so it stays
// usable in both states.
void MainWindow::ApplyButtonStates(bool running) {
    programm_->setEnabled(!running);
    clear_->setEnabled(!running);
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    reset_->setEnabled(!running);
}

void MainWindow::ShowBoardKind(BoardKind kind) {
    // The title is the one place of the fixed layout that can name the board.
    setWindowTitle(kind == BoardKind::Extended ? QString::fromUtf8(texts::kExtendedBoardTitle)
                                               : QStringLiteral("Tavrin"));
}

// Reached through a queued connection, so a new run may already have started: if so it returns at
// once. Otherwise it waits for the finished run before reading its fault report. A run that ended
// without a fault shows nothing.
void MainWindow::ReportRunEnd() {
    Session& session = session_.GetSession();
    if (session.IsRunning()) return;
    session.Wait();
    if (const std::optional<std::string> fault = session.FaultReport()) {
        Message(MessageIcon::Error, QStringLiteral("Error"),
                QStringLiteral("The program stopped on a machine fault: ") +
                    QString::fromStdString(*fault));
    }
}

// Every message box goes through here, so none opens after BeginShutdown.
void MainWindow::Message(MessageIcon icon, const QString& title, const QString& text) {
    if (shuttingDown_) return;
    dialogs_.Message(this, icon, title, text);
}

// The panels are checked first: their mode selectors, then their redisplay buttons, by the ids
// they handed out. Only if neither matches is the id taken as one of the window's own. Ids such as
// group boxes or labels fall to the default and are ignored.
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
    switch (id) {
        case ids::kLoad:
            Load();
            break;
        case ids::kProgramm:
            session_.Programm();
            break;
        case ids::kClear:
            session_.Clear();
            break;
        case ids::kRun:
            session_.Run();
            break;
        case ids::kStop:
            session_.Stop();
            break;
        case ids::kReset:
            session_.Reset();
            break;
        default:
            break;
    }
}

void MainWindow::Load() {
    const std::optional<QString> chosen =
        dialogs_.OpenFile(this, QStringLiteral("Choose Source File"), session_.SourceFile(),
                          QString::fromLatin1(kSourceFilter));
    // A cancelled dialog or an empty choice leaves the source file unchanged.
    if (chosen && !chosen->isEmpty()) session_.SetSourceFile(*chosen);
}

void MainWindow::ReportProgramm(const ProgramResult& result) {
    using Outcome = ProgramResult::Outcome;
    // The label changes only on success or on a parser error. NoFile and CannotRead leave the last
    // programmed name in place.
    switch (result.outcome) {
        case Outcome::NoFile:
            Message(MessageIcon::Error, QStringLiteral("Error"),
                    QString::fromUtf8(texts::kLoadSourceFirst));
            break;
        case Outcome::CannotRead:
            Message(MessageIcon::Error, QStringLiteral("Error"),
                    QString::fromUtf8(texts::kCantOpenFile));
            break;
        case Outcome::Programmed:
            // Only the file part of the session's current source path is shown after the prefix.
            programmed_->setText(Programmed(FilePart(session_.SourceFile())));
            Message(MessageIcon::Information, QStringLiteral("Ok"),
                    QStringLiteral("Source loaded and \u00B5C programmed ;)"));
            break;
        case Outcome::ParserError:
            programmed_->setText(Programmed());
            // The message quotes source bytes: one byte, one character.
            Message(MessageIcon::Error, QStringLiteral("Error"), Latin1Text(result.ErrorReport()));
            break;
    }
}

}  // namespace tavrin
