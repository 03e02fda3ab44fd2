/*
 * Keeps exceptions from leaving Qt's event delivery. DeliverGuarded turns an escaping exception
 * into text for a reporter, and GuardedApplication::notify sends every event through it, writing
 * the text to stderr and then to the reporter, if one is set.
 */
#include "desktop/guarded_application.h"

#include <cstdio>
#include <exception>

namespace tavrin {

bool DeliverGuarded(const std::function<bool()>& deliver, const ErrorReporter& report) {
    QString what;
    try {
        return deliver();
    } catch (const std::exception& error) {
        what = QString::fromLocal8Bit(error.what());
    } catch (...) {
        what = QStringLiteral("unknown exception");
    }
    report(what);
    return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); },
                          [this](const QString& what) {
                              std::fprintf(stderr, "tavrin: internal error: %s\n",
                                           what.toLocal8Bit().constData());
                              // reporting_ blocks a nested report, such as an event that fails
                              // while the reporter's box is open; that failure reaches stderr
                              // only.
                              if (!report_ || reporting_) return;
                              reporting_ = true;
                              report_(what);
                              reporting_ = false;
                          });
}

}  // namespace tavrin
