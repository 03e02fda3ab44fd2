// The application: the one controller, the port 0 console, the board and the
// main window, created in start-up order and shut down so that the worker
// thread has ended before any panel goes away.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <memory>

#include "board/board.h"
#include "desktop/dialogs.h"
#include "desktop/editor_window.h"
#include "desktop/gui_console.h"
#include "desktop/inspector_window.h"
#include "desktop/main_window.h"
#include "desktop/session_model.h"
#include "desktop/timeline/timeline_window.h"
#include "session/session.h"

namespace tavrin {

// The board picture decoded from the embedded PNG; an empty image if it
// cannot be decoded.
QImage BoardPicture();
// The application icon in all its sizes.
QIcon ApplicationIcon();

class Application {
  public:
    // `arguments` as the process got them; the first after the program name
    // may name the source file. The window is created hidden.
    Application(IDialogs& dialogs, const QStringList& arguments);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void Show();
    // Stops a run, answers any waiting port 0 request as cancelled, closes
    // open dialogs and waits for the worker thread. Safe to call again.
    void Shutdown();

    MainWindow& Window() { return *window_; }
    // The inspector, created at the first request; null before.
    InspectorWindow* Inspector() { return inspector_.get(); }
    // Creates the inspector if needed, then shows and raises it.
    void ShowInspector();
    Controller& GetController() { return session_.Machine(); }
    SessionModel& Model() { return model_; }
    // The source editor, created at the first request; null before.
    EditorWindow* Editor() { return editor_.get(); }
    // Creates the editor if needed, then shows and raises it with the file
    // of the file field.
    void ShowEditor();
    // The timeline, created at the first request; null before.
    TimelineWindow* Timeline() { return timeline_.get(); }
    // Creates the timeline if needed, then shows and raises it.
    void ShowTimeline();

  private:
    IDialogs& dialogs_;
    // Declared before the controller, whose runs reach it, and the window,
    // whose panels show its models: it goes after both.
    Board board_;
    Session session_;
    SessionModel model_;
    GuiConsole console_;
    std::unique_ptr<MainWindow> window_;
    // Declared after the window: it goes first, long before the controller.
    std::unique_ptr<InspectorWindow> inspector_;
    // Declared after the window, which it watches: it goes first.
    std::unique_ptr<EditorWindow> editor_;
    // Declared after the window: it goes first.
    std::unique_ptr<TimelineWindow> timeline_;
    bool shutDown_ = false;
};

}  // namespace tavrin
