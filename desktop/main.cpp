// tavrin: the desktop application. Usage: tavrin [FILE]
#include <cstdio>
#include <exception>

#include "desktop/application.h"
#include "desktop/guarded_application.h"

// The reporter captures `dialogs` and `tavrin` by reference. Both live until exec returns, so any
// error reported during the event loop appears as a message box over the main window.
int main(int argc, char** argv) {
    try {
        tavrin::GuardedApplication app(argc, argv);
        tavrin::QtDialogs dialogs;
        tavrin::Application tavrin(dialogs, QApplication::arguments());
        app.SetReporter([&](const QString& what) {
            dialogs.Message(&tavrin.Window(), tavrin::MessageIcon::Error, QStringLiteral("Error"),
                            QStringLiteral("Internal error: ") + what);
        });
        tavrin.Show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrin: internal error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "tavrin: internal error: unknown exception\n");
    }
    return 1;
}
