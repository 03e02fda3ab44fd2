// How fast a program can write changing values to Port A while the window is
// shown, and whether the GUI thread keeps up with its own work meanwhile.
//
// Usage: gui_flood_bench [seconds]   (QT_QPA_PLATFORM=offscreen is fine)
// Prints OUTs per second and GUI timer ticks per second for each view of the
// port; exits with 1 when a figure misses its target (1 million OUTs per
// second, 20 timer ticks per second).
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "assembler/assembly.h"
#include "desktop/application.h"

namespace {

constexpr double kOutsTarget = 1e6;
constexpr double kTicksTarget = 20;

// akku counts the OUTs: every pass adds 1 and writes it.
constexpr const char* kFlood = "IOPTU 65537\nloop:\nADDU 1\nOUT\nJMP loop\n";

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;

    tavrin::QtDialogs dialogs;  // the flood opens none
    tavrin::Application app(dialogs, {"tavrin"});
    app.Show();
    tavrin::Controller& controller = app.GetController();
    bool allMet = true;

    for (int mode = 0; mode < tavrin::kPortModeCount; ++mode) {
        app.Window().Panel(0).View()->ModeSelector().setCurrentIndex(mode);
        if (!app.Model().GetSession().Programm(kFlood).Ok()) return 2;

        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        QElapsedTimer clock;
        tick.start();
        clock.start();
        controller.Run();
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
            controller.Stop();
            controller.Wait();
            QApplication::exit(0);
        });
        QApplication::exec();
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        tick.stop();

        const auto outs =
            static_cast<double>(static_cast<std::uint32_t>(controller.GetRegister("akku")));
        const double outsPerSecond = outs / elapsed;
        const double ticksPerSecond = ticks / elapsed;
        const bool met = outsPerSecond >= kOutsTarget && ticksPerSecond >= kTicksTarget;
        allMet = allMet && met;
        std::printf("%-28s %12.0f OUTs/s  %6.1f GUI ticks/s  %s\n", tavrin::kModeNames[mode],
                    outsPerSecond, ticksPerSecond, met ? "ok" : "BELOW TARGET");
    }
    app.Shutdown();
    return allMet ? 0 : 1;
}
