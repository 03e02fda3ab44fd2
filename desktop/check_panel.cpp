/*
 * Displays one exercise and its check results in three widgets: a wrapping label for the exercise,
 * a three-column list of per-test rows and a summary label. The dock calls ShowExercise, then
 * ShowChecking when a check starts, then ShowResult or ShowProblem; each of these clears the rows
 * first, so the list only reflects the latest step. Each row keeps its test's error line under
 * kLineRole, which OnActivated turns into lineRequested.
 */
#include "desktop/check_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/session_model.h"
#include "session/shared_texts.h"

namespace tavrin {

namespace {
// The source line of a failure, kept with its row.
constexpr int kLineRole = Qt::UserRole;

// Exercise files are UTF-8; file names and messages that quote source text
// are 8-bit text, shown one byte, one character, as the editor shows sources.
QString Utf8Text(const std::string& text) {
    // fromStdString decodes the bytes as UTF-8.
    return QString::fromStdString(text);
}
}  // namespace

CheckPanel::CheckPanel(QWidget* parent) : QWidget(parent) {
    exercise_ = new QLabel(this);
    exercise_->setWordWrap(true);
    // Plain text, so a title or description holding markup characters is shown literally.
    exercise_->setTextFormat(Qt::PlainText);
    summary_ = new QLabel(this);
    results_ = new QTreeWidget(this);
    // Rows have no children, so no expand decorations are drawn.
    results_->setRootIsDecorated(false);
    results_->setColumnCount(3);
    results_->setHeaderLabels(
        {QStringLiteral("Test"), QStringLiteral("Result"), QStringLiteral("First difference")});
    // The message column takes the spare width; the first two are sized to their contents after
    // each result.
    results_->header()->setSectionResizeMode(kMessage, QHeaderView::Stretch);
    results_->header()->setStretchLastSection(true);
    // A double-click, or Enter from the keyboard.
    connect(results_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item, int) { OnActivated(item); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(exercise_);
    layout->addWidget(results_, 1);
    layout->addWidget(summary_);
    // Starts with the "No exercise" hint.
    ShowExercise(nullptr, {});
}

void CheckPanel::ShowExercise(const exercise::Exercise* exercise, const QString& fileName) {
    results_->clear();
    summary_->clear();
    if (exercise == nullptr) {
        exercise_->setText(
            QStringLiteral("No exercise. Put one beside the source (same name, .toml) or "
                           "choose one with \"Open exercise...\"."));
        return;
    }
    QString text = QStringLiteral("%1 (%2)").arg(Utf8Text(exercise->title), fileName);
    // The description goes on its own line, with surrounding whitespace trimmed.
    if (!exercise->description.empty()) text += u'\n' + Utf8Text(exercise->description).trimmed();
    exercise_->setText(text);
    // Before a check the summary says how many tests will run.
    summary_->setText(QString::fromUtf8(texts::kCheckRunsTests).arg(exercise->tests.size()));
}

void CheckPanel::ShowChecking() {
    results_->clear();
    summary_->setText(QString::fromUtf8(texts::kChecking));
}

void CheckPanel::ShowResult(const exercise::SubmissionResult& result) {
    results_->clear();
    for (const exercise::TestResult& test : result.tests) {
        auto* item = new QTreeWidgetItem(results_);
        item->setText(kTest, Utf8Text(test.name));
        item->setText(kResult, test.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        // Green for a pass, red for a failure.
        item->setForeground(kResult, test.passed ? QColor(0, 128, 0) : QColor(192, 0, 0));
        item->setText(kMessage, Latin1Text(test.message));
        // The tooltip holds the whole message when the column cuts it.
        item->setToolTip(kMessage, Latin1Text(test.message));
        // Stored for every row; only values above zero make a double-click do anything.
        item->setData(kTest, kLineRole, static_cast<int>(test.errorLine));
    }
    results_->resizeColumnToContents(kTest);
    results_->resizeColumnToContents(kResult);
    // The first argument is the points scored, the second the maximum.
    summary_->setText(
        QString::fromUtf8(texts::kCheckPoints).arg(result.points).arg(result.maxPoints));
}

void CheckPanel::ShowProblem(const QString& text) {
    results_->clear();
    summary_->setText(text);
}

QString CheckPanel::Summary() const {
    return summary_->text();
}

void CheckPanel::OnActivated(QTreeWidgetItem* item) {
    const int line = item->data(kTest, kLineRole).toInt();
    // Zero or less, which is also what toInt gives for a row without the data, emits nothing.
    if (line > 0) emit lineRequested(line);
}

}  // namespace tavrin
