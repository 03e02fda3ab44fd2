// GoogleTest with a QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "desktop/guarded_application.h"

// Read by ThreadSanitizer only. Qt's raster engine splits long fills (a
// table's grid) over its own thread pool; Qt is not instrumented, so handing a
// job's memory to a pool thread looks like a race. Memory calls made inside Qt
// Gui and Qt Core are left out; every access from this project's code is still
// checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Gui.so.6\ncalled_from_lib:libQt6Core.so.6\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application class of the desktop, so that its last handler is tested too.
    tavrin::GuardedApplication app(argc, argv);
    // The application keeps settings (the board); each test process keeps
    // them in a folder of its own, never in the user's.
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir settings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
