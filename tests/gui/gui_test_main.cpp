// GoogleTest with a QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
