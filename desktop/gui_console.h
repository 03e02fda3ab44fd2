// Port 0 for the window: the worker thread's input dialog and message box run
// modally on the GUI thread, and the worker waits for the answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/dialogs.h"
#include "machine/user_console.h"

namespace tavrin {

class GuiConsole final : public QObject, public UserConsole {
    Q_OBJECT
  public:
    // Lives on the GUI thread; its dialogs use `dialogs`.
    explicit GuiConsole(IDialogs& dialogs);

    void SetDialogParent(QWidget* parent) { parent_ = parent; }

    // Called by the worker thread; also safe on the GUI thread itself. The
    // input dialog and the message box show port 0's shared texts.
    std::optional<Word> AskNumber() override;
    void ShowNumber(Word value) override;

    // Shutdown (GUI thread): a waiting request is answered as cancelled at
    // once, and every later one returns at once.
    void Shutdown();

    // How often the GUI thread looks for a waiting request.
    static constexpr int kPollMilliseconds = 10;

  private slots:
    // Runs the waiting request's dialog on the GUI thread.
    void Serve();

  private:
    enum class Kind { Ask, Show };
    struct Request {
        Kind kind = Kind::Show;
        QString title;
        QString text;
        QString defaultText;
    };

    std::optional<QString> RunDialog(const Request& request);
    std::optional<std::string> Submit(Request request);

    IDialogs& dialogs_;
    QPointer<QWidget> parent_;
    // The worker never calls into Qt: it leaves its request behind our mutex,
    // and the GUI thread picks it up on this timer. Qt's cross-thread event
    // posting would work too, but its locks are invisible to the race checker.
    QTimer poll_;

    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<Request> waiting_;  // posted by the worker, not yet taken
    std::uint64_t posted_ = 0;        // number of the latest request
    std::uint64_t done_ = 0;          // number of the latest answered request
    std::optional<std::string> answer_;
    bool closed_ = false;
};

}  // namespace tavrin
