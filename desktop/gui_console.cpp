/*
 * Carries port 0's requests from the worker thread to dialogs on the GUI thread. Submit leaves a
 * numbered Request in waiting_ and waits on answered_. The timer calls Serve, which takes the
 * request, runs the dialog without holding the mutex, and stores the answer with done_ set to that
 * request's number. Shutdown sets closed_, so a waiting request and every later one return
 * nullopt.
 */
#include "desktop/gui_console.h"

#include <QThread>

namespace tavrin {

GuiConsole::GuiConsole(IDialogs& dialogs) : dialogs_(dialogs) {
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &GuiConsole::Serve);
    poll_.start();
}

namespace {
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::optional<Word> GuiConsole::AskNumber() {
    return TypedAnswer(
        Submit({Kind::Ask, Latin1(kInputTitle), Latin1(kInputMessage), Latin1(kInputDefault)}));
}

void GuiConsole::ShowNumber(Word value) {
    Submit({Kind::Show, QString(), Latin1(OutputMessage(value)), QString()});
}

std::optional<QString> GuiConsole::RunDialog(const Request& request) {
    if (request.kind == Kind::Ask) {
        return dialogs_.AskText(parent_.data(), request.title, request.text, request.defaultText);
    }
    // Empty title, no icon, one OK button.
    dialogs_.Message(parent_.data(), MessageIcon::None, QString(), request.text);
    // An empty string, not nullopt, marks the message as shown rather than cancelled.
    return QString();
}

std::optional<std::string> GuiConsole::Submit(Request request) {
    if (QThread::currentThread() == thread()) {
        // Asked on the GUI thread itself: waiting for it would never end.
        {
            std::lock_guard lock(mutex_);
            if (closed_) return std::nullopt;
        }
        const auto answer = RunDialog(request);
        return answer ? std::optional<std::string>(answer->toStdString()) : std::nullopt;
    }
    std::unique_lock lock(mutex_);
    if (closed_) return std::nullopt;
    // Each request gets a fresh number, so an answer stored for an earlier request is never taken
    // for this one.
    const std::uint64_t number = ++posted_;
    waiting_ = std::move(request);
    answer_.reset();
    answered_.wait(lock, [&] { return done_ == number || closed_; });
    // Woken by Shutdown before any answer came: reported as cancelled.
    if (done_ != number) return std::nullopt;
    return std::move(answer_);
}

void GuiConsole::Serve() {
    Request request;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (!waiting_ || closed_) return;
        request = std::move(*waiting_);
        waiting_.reset();
        number = posted_;
    }
    // The mutex is released while the modal dialog runs, so Shutdown, called from the dialog's
    // event loop, can still take it.
    const std::optional<QString> answer = RunDialog(request);
    {
        std::lock_guard lock(mutex_);
        // The answer is kept only for the request it was shown for: not after Shutdown, and not
        // once posted_ has moved on.
        if (closed_ || number != posted_) return;
        answer_ = answer ? std::optional<std::string>(answer->toStdString()) : std::nullopt;
        done_ = number;
    }
    answered_.notify_all();
}

void GuiConsole::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waiting_.reset();
    }
    poll_.stop();
    answered_.notify_all();
}

}  // namespace tavrin
