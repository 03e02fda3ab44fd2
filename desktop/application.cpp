#include "desktop/application.h"

#include <QGuiApplication>
#include <QPixmap>

#include "desktop/embedded_pictures.h"
#include "desktop/png_image.h"
#include "desktop/settings.h"
#include "desktop/source_file.h"

namespace tavrin {

QImage BoardPicture() {
    return DecodePng(BoardPng()).value_or(QImage());
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const IconPng& png : IconPngs()) {
        if (const auto image = DecodePng(png.bytes)) icon.addPixmap(QPixmap::fromImage(*image));
    }
    return icon;
}

Application::Application(IDialogs& dialogs, const QStringList& arguments)
    : dialogs_(dialogs), model_(session_), console_(dialogs) {
    model_.SetSourceFile(ArgumentSourceFile(arguments));
    const QImage picture = BoardPicture();
    // Set once for the application: every window of it shows this icon.
    QGuiApplication::setWindowIcon(ApplicationIcon());
    board_.Connect(&session_.Machine());
    session_.Machine().Io().SetConsole(&console_);
    // The board chosen last time; every later choice is kept for the next.
    model_.SetBoardKind(StoredBoardKind());
    QObject::connect(&model_, &SessionModel::boardKindChanged, &model_,
                     [](BoardKind kind) { StoreBoardKind(kind); });
    window_ =
        std::make_unique<MainWindow>(model_, board_, dialogs_, picture, [this] { Shutdown(); });
    console_.SetDialogParent(window_.get());
    QObject::connect(window_.get(), &MainWindow::editorRequested, window_.get(),
                     [this] { ShowEditor(); });
    QObject::connect(window_.get(), &MainWindow::inspectorRequested, window_.get(),
                     [this] { ShowInspector(); });
    QObject::connect(window_.get(), &MainWindow::timelineRequested, window_.get(),
                     [this] { ShowTimeline(); });
}

Application::~Application() {
    Shutdown();
}

void Application::Show() {
    window_->show();
}

void Application::ShowInspector() {
    if (shutDown_) return;
    if (!inspector_) {
        inspector_ = std::make_unique<InspectorWindow>(model_);
        QObject::connect(inspector_.get(), &InspectorWindow::editorRequested, inspector_.get(),
                         [this] { ShowEditor(); });
        QObject::connect(inspector_.get(), &InspectorWindow::timelineRequested, inspector_.get(),
                         [this] { ShowTimeline(); });
    }
    inspector_->show();
    inspector_->raise();
    inspector_->activateWindow();
}

void Application::ShowEditor() {
    if (shutDown_) return;
    if (!editor_) {
        editor_ = std::make_unique<EditorWindow>(model_, *window_, dialogs_);
        // Closing the main window with unsaved changes in the editor asks first.
        window_->installEventFilter(editor_.get());
    }
    editor_->Open();
}

void Application::ShowTimeline() {
    if (shutDown_) return;
    if (!timeline_) timeline_ = std::make_unique<TimelineWindow>(model_, dialogs_);
    timeline_->show();
    timeline_->raise();
    timeline_->activateWindow();
}

void Application::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    window_->BeginShutdown();
    // The user has been asked about its changes; it must not keep the
    // application open.
    if (editor_) editor_->hide();
    if (inspector_) {
        // Its timers stop, and it no longer keeps the application open.
        inspector_->BeginShutdown();
        inspector_->hide();
    }
    if (timeline_) {
        timeline_->BeginShutdown();
        timeline_->hide();
    }
    session_.Stop();      // also cuts a delay short
    console_.Shutdown();  // a waiting IN from port 0 reads 0, a message counts as seen
    dialogs_.CloseAll();  // and the dialog that was showing it goes away
    session_.Wait();
    session_.Machine().Io().SetConsole(nullptr);
}

}  // namespace tavrin
