/*
 * Builds the inspector window and keeps its views in step with the machine. The constructor
 * creates a control row, key shortcuts, a registers grid, an interrupt section, stack and cell
 * tables, and a memory listing. A timer that runs only while the window is visible calls Refresh.
 * Refresh takes a copy of the machine from the controller and redraws only when that copy's
 * version or the run state has changed. Step and step back act on the controller directly, while
 * run and stop go through the session. Closing the window stashes breakpoints and speed, showing
 * it restores them, and BeginShutdown sets a flag that Refresh and most commands check first.
 */
#include "desktop/inspector_window.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "session/shared_texts.h"
#include "timeline/timeline_texts.h"

namespace tavrin {

namespace {

// Gives every table a fixed-width font, no selection and no editing. It also hides the row header
// and fixes each row's height at the font height plus 4 pixels, so every row is the same height;
// the memory listing uses exactly this, while word tables add column sizing on top.
QTableView* NewTable(QAbstractItemModel& model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(&model);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);
    return view;
}

// A titled part of the window. Not a group box: the framed style scales a
// border picture over the whole box, work the toolkit hands to helper
// threads for boxes this large.
QVBoxLayout* NewSection(const QString& title, QWidget* section) {
    // The layout is installed on the section widget itself with the heading as its first item, so
    // callers' contents land below it; the 4-pixel top margin separates it from the section above.
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* heading = new QLabel(title, section);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    return layout;
}

// A table of words whose columns are as wide as their contents.
QTableView* NewWordTable(QAbstractItemModel& model, QWidget* parent) {
    // Every column fits its contents and the last one takes any remaining width, so a wide word
    // never leaves a gap at the right.
    QTableView* view = NewTable(model, parent);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The tooltip pairs the text with the key in the platform's notation, e.g. the step button's text
// followed by F10 in parentheses; the button does not bind the key itself, BuildShortcuts does
// that.
QPushButton* NewButton(const QString& text, const QKeySequence& key, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    return button;
}

// The length is passed explicitly, so the view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A column's title in bold, as the registers' grid heads its columns.
QString Bold(std::string_view text) {
    return QStringLiteral("<b>%1</b>").arg(Text(text));
}

// A fault report is built only for a fault halt; any other reason passes an empty report.
QString HaltText(HaltReason reason, const Fault& fault, Word cp) {
    const std::string faultReport = reason == HaltReason::Fault ? FaultReport(fault) : "";
    return QString::fromStdString(texts::HaltText(reason, faultReport, cp));
}

}  // namespace

// The widgets are stored in members that ShowBoardKind, Unstash and ApplyButtonStates use later,
// so this must run before any of them.
QHBoxLayout* InspectorWindow::BuildControls() {
    // One row of buttons with the speed at its end.
    step_ = NewButton(Text(texts::kStepButton), QKeySequence(Qt::Key_F10), this);
    stepBack_ =
        NewButton(Text(texts::kStepBackButton), QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    run_ = NewButton(Text(texts::kRunToBreakpointButton), QKeySequence(Qt::Key_F5), this);
    stop_ = NewButton(Text(texts::kStopButton), QKeySequence(Qt::SHIFT | Qt::Key_F5), this);
    editor_ = NewButton(QStringLiteral("Source editor"), QKeySequence(Qt::CTRL | Qt::Key_E), this);
    timeline_ = NewButton(Text(TimelineTextOf(TimelineText::OpenButton)),
                          QKeySequence(Qt::CTRL | Qt::Key_L), this);
    speed_ = new QComboBox(this);
    // Each entry of kSpeeds becomes the item at the same index, which lets SelectSpeed index
    // kSpeeds with the combo's index; a speed of 0 is labelled as full speed.
    for (const Word speed : kSpeeds) {
        speed_->addItem(speed == 0 ? Text(texts::kFullSpeed)
                                   : Text(texts::kSpeedOption).arg(speed));
    }
    // If the controller's speed is not in kSpeeds, the combo stays on its first item. This runs
    // before the signal is connected below, so it does not push a speed back to the controller.
    for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == controller_.Speed()) speed_->setCurrentIndex(static_cast<int>(i));
    }
    auto* controls = new QHBoxLayout;
    for (QPushButton* button : {step_, stepBack_, run_, stop_}) controls->addWidget(button);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(Text(texts::kSpeedChoice) + QLatin1Char(':'), this));
    controls->addWidget(speed_);
    // The board belongs with the interrupt view below: it decides whether
    // there are interrupt devices at all.
    board_ = new QComboBox(this);
    // Each item carries its BoardKind as an int, and ShowBoardKind looks it up with findData.
    board_->addItem(Text(texts::kClassicBoard), static_cast<int>(BoardKind::Classic));
    board_->addItem(Text(texts::kExtendedBoard), static_cast<int>(BoardKind::Extended));
    board_->setToolTip(Text(texts::kBoardChoiceTip));
    auto* boardLabel = new QLabel(Text(texts::kBoardChoice) + QLatin1Char(':'), this);
    boardLabel->setBuddy(board_);
    controls->addSpacing(12);
    controls->addWidget(boardLabel);
    controls->addWidget(board_);
    controls->addStretch(1);
    controls->addWidget(timeline_);
    controls->addWidget(editor_);

    connect(step_, &QPushButton::clicked, this, &InspectorWindow::Step);
    connect(stepBack_, &QPushButton::clicked, this, &InspectorWindow::StepBack);
    connect(run_, &QPushButton::clicked, this, &InspectorWindow::RunToBreakpoint);
    connect(stop_, &QPushButton::clicked, this, &InspectorWindow::StopRun);
    connect(editor_, &QPushButton::clicked, this, &InspectorWindow::editorRequested);
    connect(timeline_, &QPushButton::clicked, this, &InspectorWindow::timelineRequested);
    // This is connected only after the initial index is set, so building the row calls SelectSpeed
    // only through Unstash, never from here.
    connect(speed_, &QComboBox::currentIndexChanged, this, &InspectorWindow::SelectSpeed);
    // activated fires only on a user's choice, not on the setCurrentIndex in ShowBoardKind, so
    // displaying the board in use never asks the session to change it.
    connect(board_, &QComboBox::activated, this, [this](int index) {
        SelectBoard(static_cast<BoardKind>(board_->itemData(index).toInt()));
    });
    return controls;
}

// These window-wide shortcuts repeat the buttons' keys and call the same slots, so each slot keeps
// its own guards rather than relying on a button being disabled.
void InspectorWindow::BuildShortcuts() {
    const std::array<std::pair<QKeySequence, void (InspectorWindow::*)()>, 4> keys = {{
        {QKeySequence(Qt::Key_F10), &InspectorWindow::Step},
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), &InspectorWindow::StepBack},
        {QKeySequence(Qt::Key_F5), &InspectorWindow::RunToBreakpoint},
        {QKeySequence(Qt::SHIFT | Qt::Key_F5), &InspectorWindow::StopRun},
    }};
    for (const auto& [key, command] : keys) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, command);
    }
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
            &InspectorWindow::editorRequested);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, this,
            &InspectorWindow::timelineRequested);
}

// memoryModel_ reads breakpoints through controller_, which is bound to the session's machine.
InspectorWindow::InspectorWindow(SessionModel& session, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      controller_(session.Machine()),
      memoryModel_(controller_),
      stackModel_(Text(texts::kAddressColumn)),
      cellsModel_(Text(texts::kCellColumn)) {
    setWindowTitle(Text(texts::kInspectorTitle));
    resize(1000, 680);

    // Creates the buttons and the board list before ShowBoardKind and Refresh below touch them.
    QHBoxLayout* controls = BuildControls();
    BuildShortcuts();

    status_ = new QLabel(this);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(QString::fromStdString(texts::StepBackNote()), this);
    note->setWordWrap(true);
    QPalette muted = note->palette();
    muted.setColor(QPalette::WindowText, QColor(90, 90, 90));
    note->setPalette(muted);

    // Registers, stack and cells on the left; the memory listing takes the rest.
    QWidget* registers = BuildRegisters();
    // This creates interruptDetails_, which ShowBoardKind shows or hides.
    QWidget* interrupts = BuildInterrupts();
    QWidget* stack = BuildStack();
    QWidget* cells = BuildCells();
    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(registers);
    leftColumn->addWidget(interrupts);
    // Extra height is split 3:2 between stack and cells; registers and interrupts keep their
    // natural height.
    leftColumn->addWidget(stack, 3);
    leftColumn->addWidget(cells, 2);
    QWidget* memory = BuildMemory();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(memory);
    // When the window is resized, only the memory listing grows; the starting sizes add up to the
    // 1000-pixel width set above.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 670});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(status_);
    layout->addWidget(note);
    layout->addWidget(splitter, 1);

    // A new program or a cleared session replaces the listing's source lines; the direct call
    // fills them for the program already loaded.
    connect(&session_, &SessionModel::programmed, this, &InspectorWindow::TakeSources);
    connect(&session_, &SessionModel::cleared, this, &InspectorWindow::TakeSources);
    TakeSources();
    connect(&session_, &SessionModel::boardKindChanged, this, &InspectorWindow::ShowBoardKind);
    // The timeline put the machine at another step.
    connect(&session_, &SessionModel::travelled, this, &InspectorWindow::Refresh);
    // Shows the current board at once instead of waiting for a change signal.
    ShowBoardKind(session_.GetBoardKind());

    // The timer is only configured here; showEvent starts it.
    refreshTimer_.setInterval(kRefreshMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, &InspectorWindow::Refresh);
    Refresh();
}

InspectorWindow::~InspectorWindow() = default;

// Row 0 holds the column heads, rows 1 to kRegisterCount hold one register each in table order,
// and the selected port goes in the row after them.
QWidget* InspectorWindow::BuildRegisters() {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* registers = new QWidget(this);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 0, 8, 0);
    NewSection(Text(texts::kRegistersTitle), registers)->addLayout(grid);
    grid->addWidget(new QLabel(Bold(texts::kDecimalColumn), registers), 0, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(Bold(texts::kHexColumn), registers), 0, 2, Qt::AlignRight);
    for (std::size_t i = 0; i < kRegisterCount; ++i) {
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(
            new QLabel(QString::fromLatin1(kRegisterTable[i].name.data(),
                                           static_cast<qsizetype>(kRegisterTable[i].name.size())),
                       registers),
            row, 0);
        // decimal_ and hex_ share kRegisterTable's index, which ShowRegisters, RegisterDecimal and
        // RegisterHex all rely on.
        decimal_[i] = new QLabel(registers);
        hex_[i] = new QLabel(registers);
        for (QLabel* label : {decimal_[i], hex_[i]}) {
            label->setFont(fixed);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        grid->addWidget(decimal_[i], row, 1, Qt::AlignRight);
        grid->addWidget(hex_[i], row, 2, Qt::AlignRight);
    }
    const int portRow = static_cast<int>(kRegisterCount) + 1;
    grid->addWidget(new QLabel(Text(texts::kSelectedPortRow), registers), portRow, 0);
    port_ = new QLabel(registers);
    port_->setFont(fixed);
    grid->addWidget(port_, portRow, 1, Qt::AlignRight);
    // The decimal and hex columns share extra width equally, so the name column stays narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return registers;
}

QWidget* InspectorWindow::BuildStack() {
    auto* stack = new QWidget(this);
    stackView_ = NewWordTable(stackModel_, stack);
    NewSection(Text(texts::kStackTitle), stack)->addWidget(stackView_);
    return stack;
}

QWidget* InspectorWindow::BuildCells() {
    auto* cells = new QWidget(this);
    cellsView_ = NewWordTable(cellsModel_, cells);
    NewSection(Text(texts::kCellsTitle), cells)->addWidget(cellsView_);
    return cells;
}

QWidget* InspectorWindow::BuildInterrupts() {
    auto* interrupts = new QWidget(this);
    QVBoxLayout* layout = NewSection(Text(texts::kInterruptsTitle), interrupts);
    linesNote_ = new QLabel(interrupts);
    linesNote_->setWordWrap(true);
    layout->addWidget(linesNote_);

    // Hidden on the classic board, which has no lines to show or raise.
    interruptDetails_ = new QWidget(interrupts);
    auto* details = new QVBoxLayout(interruptDetails_);
    details->setContentsMargins(0, 0, 0, 0);
    linesView_ = NewWordTable(linesModel_, interruptDetails_);
    // Room for a few lines; more scroll.
    linesView_->setMaximumHeight(linesView_->verticalHeader()->defaultSectionSize() * 4 +
                                 linesView_->horizontalHeader()->sizeHint().height() + 4);
    details->addWidget(linesView_);
    depth_ = new QLabel(interruptDetails_);
    selectedLine_ = new QLabel(interruptDetails_);
    timer_ = new QLabel(interruptDetails_);
    for (QLabel* label : {depth_, selectedLine_, timer_}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        details->addWidget(label);
    }

    auto* raiseRow = new QHBoxLayout;
    raiseLine_ = new QSpinBox(interruptDetails_);
    // The range matches RaiseLine's own check, so the spin box cannot offer a line it would
    // refuse.
    raiseLine_->setRange(0, InterruptController::kLines - 1);
    raiseLine_->setValue(ports::kFirstInputLine);
    raise_ = new QPushButton(Text(texts::kRaiseButton), interruptDetails_);
    for (QWidget* widget : std::initializer_list<QWidget*>{raiseLine_, raise_})
        widget->setToolTip(Text(texts::kRaiseTip));
    raiseRow->addWidget(new QLabel(Text(texts::kLineColumn) + QLatin1Char(':'), interruptDetails_));
    raiseRow->addWidget(raiseLine_);
    raiseRow->addWidget(raise_);
    raiseRow->addStretch(1);
    details->addLayout(raiseRow);
    layout->addWidget(interruptDetails_);

    // The value is read at click time, so the line raised is whatever the spin box shows then.
    connect(raise_, &QPushButton::clicked, this, [this] { RaiseLine(raiseLine_->value()); });
    return interrupts;
}

QWidget* InspectorWindow::BuildMemory() {
    auto* memory = new QWidget(this);
    memoryView_ = NewTable(memoryModel_, memory);
    NewSection(Text(texts::kMemoryTitle), memory)->addWidget(memoryView_);
    QHeaderView* header = memoryView_->horizontalHeader();
    const int digit = memoryView_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // One width in digits for each column before kSource, indexed by Column.
    const std::array<int, MemoryTableModel::kSource> widths = {3, 8, 7, 9, 12, 6};
    for (int column = 0; column < MemoryTableModel::kSource; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        // Two digits of padding are added. Address gets 8 + 2 = 10 digit widths, which is 70
        // pixels when a '0' is 7 pixels wide.
        header->resizeSection(column, (widths[static_cast<std::size_t>(column)] + 2) * digit);
    }
    header->setStretchLastSection(true);
    // A double-click anywhere in a row toggles the breakpoint at that row, since the row number is
    // the record's address.
    connect(memoryView_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ToggleBreakpoint(index.row()); });
    return memory;
}

// Restores stashed breakpoints and speed before refreshing, so the first frame already shows them.
// After BeginShutdown, neither the restore nor the timer happens.
void InspectorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shuttingDown_) {
        Unstash();
        Refresh();
        refreshTimer_.start();
    }
}

// stashed_ guards against a second close before reopening. Without it, the scan would find no
// breakpoints and overwrite the saved list with an empty one.
void InspectorWindow::closeEvent(QCloseEvent* event) {
    // Breakpoints and a slowed speed belong to the inspector: with it closed,
    // the main window's Run must not stop or crawl for reasons nobody sees.
    // They come back when it opens again.
    if (!shuttingDown_ && !stashed_) {
        stashedBreakpoints_.clear();
        // Every address is checked, so a program with N records costs N lookups on each close.
        for (Word address = 0; address < controller_.MemorySize(); ++address) {
            if (controller_.HasBreakpoint(address)) stashedBreakpoints_.push_back(address);
        }
        controller_.ClearBreakpoints();
        controller_.SetSpeed(0);
        stashed_ = true;
    }
    QWidget::closeEvent(event);
}

// Reapplies each saved breakpoint and redraws its row. The speed comes back from the combo, which
// still shows the choice that closeEvent overrode on the controller.
void InspectorWindow::Unstash() {
    if (!stashed_) return;
    stashed_ = false;
    for (const Word address : stashedBreakpoints_) {
        controller_.SetBreakpoint(address, true);
        memoryModel_.BreakpointChanged(address);
    }
    stashedBreakpoints_.clear();
    SelectSpeed(speed_->currentIndex());
}

// Stopping the timer here means no further Refresh calls while the window is hidden.
void InspectorWindow::hideEvent(QHideEvent* event) {
    // Nobody looks: no copies of the machine are asked for.
    refreshTimer_.stop();
    QWidget::hideEvent(event);
}

// After this, Refresh and most commands return early, showEvent no longer restarts the timer and
// closeEvent no longer stashes.
void InspectorWindow::BeginShutdown() {
    shuttingDown_ = true;
    refreshTimer_.stop();
}

// IsRunning returns nonzero during a run, and a step is refused then. The Refresh afterwards shows
// the result at once rather than on the next tick.
void InspectorWindow::Step() {
    if (shuttingDown_ || controller_.IsRunning() != 0) return;
    controller_.Wait();  // the previous worker may still be ending
    controller_.RunSteps(1);
    Refresh();
}

void InspectorWindow::StepBack() {
    if (shuttingDown_ || controller_.IsRunning() != 0) return;
    controller_.Wait();
    // As with Step, the previous worker is waited for before the machine is rewound.
    controller_.StepBack();
    Refresh();
}

void InspectorWindow::RunToBreakpoint() {
    if (shuttingDown_) return;
    // The session's own command, so that the main window reports a fault at the end.
    session_.Run();
    Refresh();
}

void InspectorWindow::StopRun() {
    if (shuttingDown_) return;
    session_.Stop();
}

// Rejects negative addresses and addresses at or past the end of memory.
void InspectorWindow::ToggleBreakpoint(Word address) {
    if (address < 0 || address >= controller_.MemorySize()) return;
    controller_.SetBreakpoint(address, !controller_.HasBreakpoint(address));
    memoryModel_.BreakpointChanged(address);
}

// Called both from the combo's signal and from Unstash. When setCurrentIndex emits, the re-entered
// call finds the index already matching, so the recursion stops after one level and the speed is
// set twice.
void InspectorWindow::SelectSpeed(int index) {
    if (index < 0 || index >= static_cast<int>(kSpeeds.size())) return;
    if (speed_->currentIndex() != index) speed_->setCurrentIndex(index);  // calls back here
    controller_.SetSpeed(kSpeeds[static_cast<std::size_t>(index)]);
}

// The list is already showing the requested board, so on refusal it must be put back explicitly.
void InspectorWindow::SelectBoard(BoardKind kind) {
    if (shuttingDown_) return;
    // A refusal (a run in progress) puts the list back to the board in use.
    if (!session_.SetBoardKind(kind)) ShowBoardKind(session_.GetBoardKind());
    Refresh();
}

// The details are shown only on the extended board; the classic board has only the note.
void InspectorWindow::ShowBoardKind(BoardKind kind) {
    const int index = board_->findData(static_cast<int>(kind));
    if (board_->currentIndex() != index) board_->setCurrentIndex(index);
    interruptDetails_->setVisible(kind == BoardKind::Extended);
}

// Refused on the classic board or for a line outside 0 to kLines - 1. Otherwise the raise is
// posted to the controller and the views are refreshed.
void InspectorWindow::RaiseLine(Word line) {
    if (shuttingDown_ || session_.GetBoardKind() != BoardKind::Extended) return;
    if (line < 0 || line >= InterruptController::kLines) return;
    controller_.PostRaise(line);
    Refresh();
}

void InspectorWindow::TakeSources() {
    memoryModel_.SetSources(session_.GetSession().RecordSources());
}

// Button states are applied on every tick, even when nothing else is redrawn. For example, version
// 7 is shown during a run; the next tick still has version 7 and is still running, so nothing is
// redrawn. When the run ends while still at version 7, the change in run state causes a redraw.
void InspectorWindow::Refresh() {
    if (shuttingDown_) return;
    controller_.Snapshot(snapshot_);
    const bool running = controller_.IsRunning() != 0;
    ApplyButtonStates(running);
    // During a run the worker publishes a new copy at most once a frame;
    // until it has, only a change of the run state is news.
    if (snapshot_.version == shownVersion_ && running == shownRunning_) return;
    shownVersion_ = snapshot_.version;
    shownRunning_ = running;
    Show(snapshot_, running);
}

// The memory model is updated before FollowCp, because FollowCp checks cp against the model's new
// row count.
void InspectorWindow::Show(const MachineSnapshot& snapshot, bool running) {
    ShowRegisters(snapshot.registers, snapshot.selectedPort);
    memoryModel_.SetMemory(snapshot.memory, snapshot.registers.cp);
    FollowCp(snapshot.registers.cp);
    ShowStack(snapshot);
    cellsModel_.SetRows(snapshot.usedCells);
    ShowInterrupts(snapshot.interrupts);
    ShowStatus(snapshot, running);
}

// The note is empty on an extended board that has lines, and it is then hidden. setText leaves
// unchanged labels alone, so a frame with no change makes no layout work.
void InspectorWindow::ShowInterrupts(const InterruptView& view) {
    const auto setText = [](QLabel& label, const QString& text) {
        if (label.text() != text) label.setText(text);
    };
    QString note;
    if (!view.extended) {
        note = Text(texts::kClassicBoardLines);
    } else if (view.lines.empty()) {
        note = Text(texts::kNoInterruptLines);
    }
    setText(*linesNote_, note);
    linesNote_->setVisible(!note.isEmpty());
    linesModel_.SetLines(view.lines);
    const auto number = [](Word value) { return std::to_string(value); };
    setText(*depth_,
            QString::fromStdString(texts::FillIn(texts::kNestingDepth, {number(view.depth)})));
    setText(*selectedLine_, QString::fromStdString(texts::FillIn(
                                texts::kSelectedLine, {number(view.devices.selectedLine)})));
    // A positive period means the timer runs, and both the period and the steps left to its next
    // tick are shown.
    setText(*timer_,
            view.devices.period > 0
                ? QString::fromStdString(texts::FillIn(
                      texts::kTimerRunning, {number(view.devices.period), number(view.timeToTick)}))
                : Text(texts::kTimerStopped));
}

// Both texts come from the same value, so the hex text is rewritten only when the decimal text
// differs.
void InspectorWindow::ShowRegisters(const RegisterValues& r, Word selectedPort) {
    for (std::size_t i = 0; i < kRegisterCount; ++i) {
        const Word value = r.Get(kRegisterTable[i].id);
        const QString decimal = QString::number(value);
        if (decimal_[i]->text() != decimal) {
            decimal_[i]->setText(decimal);
            hex_[i]->setText(HexWord(value));
        }
    }
    const QString port = QString::number(selectedPort);
    if (port_->text() != port) port_->setText(port);
}

// With 100 records and sp at 96, rows for addresses 96 to 99 are shown, four words. An sp equal to
// the size gives an empty stack, and the sp and bp marks are passed even then.
void InspectorWindow::ShowStack(const MachineSnapshot& snapshot) {
    // sp names the next free cell; everything above it up to the last record
    // has been pushed. A wild sp shows an empty stack rather than a guess.
    const Word size = static_cast<Word>(snapshot.memory.size());
    const Word sp = snapshot.registers.sp;
    const Word bp = snapshot.registers.bp;
    std::vector<WordListModel::Row> rows;
    if (sp >= 0 && sp < size) {
        rows.reserve(static_cast<std::size_t>(size - sp));
        for (Word a = sp; a < size; ++a) {
            rows.emplace_back(a, snapshot.memory[static_cast<std::size_t>(a)].Operand());
        }
    }
    stackModel_.SetRows(std::move(rows), {{sp, Text(texts::kSpMark)}, {bp, Text(texts::kBpMark)}});
}

// Red marks a fault halt only; a running machine or any other halt is shown in black.
void InspectorWindow::ShowStatus(const MachineSnapshot& snapshot, bool running) {
    QString text;
    bool fault = false;
    if (running) {
        text = controller_.Speed() > 0 ? Text(texts::kRunningAtSpeed).arg(controller_.Speed())
                                       : Text(texts::kRunningAtFullSpeed);
    } else {
        // No run in progress: the halt record is settled.
        fault = controller_.LastHalt() == HaltReason::Fault;
        text = HaltText(controller_.LastHalt(), controller_.GetFault(), snapshot.registers.cp);
    }
    text += Text(texts::kStatusSeparator) + Text(texts::kStepsRun).arg(snapshot.steps);
    // During a slowed run the count changes with every instruction.
    if (!running) {
        text +=
            Text(texts::kStatusSeparator) + Text(texts::kStepsToUndo).arg(controller_.UndoDepth());
    }
    if (status_->text() != text) {
        status_->setText(text);
        QPalette palette = status_->palette();
        palette.setColor(QPalette::WindowText, fault ? QColor(190, 0, 0) : QColor(0, 0, 0));
        status_->setPalette(palette);
    }
}

// The two flags are packed so a tick changes widgets only when the combination changes: 1 while
// running, 2 when idle with undo history, and 0 when idle without it.
void InspectorWindow::ApplyButtonStates(bool running) {
    const bool undoable = !running && controller_.UndoDepth() > 0;
    const int buttons = (running ? 1 : 0) | (undoable ? 2 : 0);
    if (buttons == previousButtons_) return;
    previousButtons_ = buttons;
    step_->setEnabled(!running);
    stepBack_->setEnabled(undoable);
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    // A change of board resets the lines under a running program.
    board_->setEnabled(!running);
}

// followedCp_ is updated even for an out-of-range cp, so a wild cp is not rechecked every frame.
// The view scrolls only when cp moves, so a user can scroll elsewhere between steps. NoUpdate
// moves the current index without selecting anything.
void InspectorWindow::FollowCp(Word cp) {
    if (cp == followedCp_) return;
    followedCp_ = cp;
    if (cp < 0 || cp >= memoryModel_.rowCount()) return;
    const QModelIndex index = memoryModel_.index(cp, MemoryTableModel::kAddress);
    memoryView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    memoryView_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// These accessors return the texts currently displayed; at() throws std::out_of_range for a bad
// index.
QString InspectorWindow::RegisterDecimal(std::size_t index) const {
    return decimal_.at(index)->text();
}

QString InspectorWindow::RegisterHex(std::size_t index) const {
    return hex_.at(index)->text();
}

QString InspectorWindow::StatusText() const {
    return status_->text();
}

// Returns an empty string while the note is hidden within this window, as it is on an extended
// board with lines.
QString InspectorWindow::InterruptsNote() const {
    return linesNote_->isVisibleTo(this) ? linesNote_->text() : QString();
}

QString InspectorWindow::DepthText() const {
    return depth_->text();
}

QString InspectorWindow::SelectedLineText() const {
    return selectedLine_->text();
}

QString InspectorWindow::TimerText() const {
    return timer_->text();
}

}  // namespace tavrin
