// The results of a check in the editor: the exercise, a row per test with
// PASS or FAIL and its first difference, and the points. Double-clicking a
// failure that names a source line asks to show that line.
#pragma once

#include <QWidget>

#include "exercise/checker.h"
#include "exercise/exercise.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class CheckPanel final : public QWidget {
    Q_OBJECT
  public:
    enum Column { kTest, kResult, kMessage };

    explicit CheckPanel(QWidget* parent = nullptr);

    // The exercise the next check uses, or none.
    void ShowExercise(const exercise::Exercise* exercise, const QString& fileName);
    void ShowChecking();
    void ShowResult(const exercise::SubmissionResult& result);
    // A message instead of results, e.g. why the exercise file was refused.
    void ShowProblem(const QString& text);

    QTreeWidget& Results() const { return *results_; }
    QString Summary() const;

  signals:
    // A failure that names a source line (a parser error) was double-clicked.
    void lineRequested(int line);

  private:
    void OnActivated(QTreeWidgetItem* item);

    QLabel* exercise_ = nullptr;
    QLabel* summary_ = nullptr;
    QTreeWidget* results_ = nullptr;
};

}  // namespace tavrin
