// The desktop's last handler: an exception that escapes an event handler is
// shown in an "Error" box instead of ending the process, so that the window
// stays usable where it can (the event that failed is dropped).
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace tavrin {

using ErrorReporter = std::function<void(const QString& what)>;

// Runs deliver; an exception escaping it goes to report as its text, and the
// result is false. A report that itself throws is not caught twice.
bool DeliverGuarded(const std::function<bool()>& deliver, const ErrorReporter& report);

class GuardedApplication final : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // Until one is set, exceptions are written to stderr.
    void SetReporter(ErrorReporter report) { report_ = std::move(report); }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    ErrorReporter report_;
    bool reporting_ = false;  // a box is open: a second failure goes to stderr only
};

}  // namespace tavrin
