// Shared by the GUI tests: a recording stand-in for the dialogs, waiting on
// the event loop for a state, and assembling sources into a controller.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "desktop/dialogs.h"
#include "machine/controller.h"
#include "session/session.h"
#include "tests/gui/qt_printers.h"

namespace tavrin::test {

// Writes the bytes to a file of the folder; returns its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Processes events until `done` holds. The test's own timeout is the only
// bound, so no verdict depends on the machine's speed; a long wait says where
// it is, for the log of a test that timed out.
inline void WaitUntil(const std::function<bool()>& done,
                      std::source_location where = std::source_location::current()) {
    QElapsedTimer sinceReport;
    sinceReport.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (sinceReport.elapsed() > 10000) {
            std::fprintf(stderr, "still waiting at %s:%u\n", where.file_name(),
                         static_cast<unsigned>(where.line()));
            sinceReport.restart();
        }
    }
}

// Delivers the events that are pending now: posted events and due timers.
inline void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Programs the session as "Programm" does, without a file or a message box.
inline void Assemble(Session& session, std::string_view source) {
    const ProgramResult result = session.Programm(source);
    ASSERT_TRUE(result.Ok()) << result.ErrorReport();
}

// Records every dialog and answers from scripts. An input dialog can be held
// open (in a nested event loop, like a real modal dialog) until CloseAll.
class FakeDialogs final : public IDialogs {
  public:
    enum class Kind { Message, OpenFile, SaveFile, AskText, AskSave };
    struct Shown {
        Kind kind;
        MessageIcon icon = MessageIcon::None;
        QString title;
        QString text;   // the message, the initial file or the label
        QString extra;  // the filter or the default text
    };

    std::vector<Shown> shown;
    // Answers in order, to OpenFile and SaveFile alike; a null QString()
    // stands for a cancelled dialog.
    std::deque<QString> fileAnswers;
    std::deque<QString> textAnswers;
    // Answers to AskSave in order; Cancel, which loses nothing, when empty.
    std::deque<SaveChoice> saveAnswers;
    bool holdAskOpen = false;
    bool closedAll = false;
    int openNow = 0;

    void Message(QWidget*, MessageIcon icon, const QString& title, const QString& text) override {
        shown.push_back({Kind::Message, icon, title, text, {}});
    }
    std::optional<QString> OpenFile(QWidget*, const QString& title, const QString& initial,
                                    const QString& filter) override {
        shown.push_back({Kind::OpenFile, MessageIcon::None, title, initial, filter});
        return Next(fileAnswers);
    }
    std::optional<QString> SaveFile(QWidget*, const QString& title, const QString& initial,
                                    const QString& filter) override {
        shown.push_back({Kind::SaveFile, MessageIcon::None, title, initial, filter});
        return Next(fileAnswers);
    }
    std::optional<QString> AskText(QWidget*, const QString& title, const QString& label,
                                   const QString& defaultText) override {
        shown.push_back({Kind::AskText, MessageIcon::None, title, label, defaultText});
        if (holdAskOpen) {
            ++openNow;
            QEventLoop loop;
            loop_ = &loop;
            loop.exec();
            loop_ = nullptr;
            --openNow;
            return std::nullopt;
        }
        return Next(textAnswers);
    }
    SaveChoice AskSave(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({Kind::AskSave, MessageIcon::None, title, text, {}});
        if (saveAnswers.empty()) return SaveChoice::Cancel;
        const SaveChoice answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    void CloseAll() override {
        closedAll = true;
        if (loop_ != nullptr) loop_->quit();
    }

    std::vector<Shown> Messages() const {
        std::vector<Shown> messages;
        for (const Shown& s : shown) {
            if (s.kind == Kind::Message) messages.push_back(s);
        }
        return messages;
    }

  private:
    static std::optional<QString> Next(std::deque<QString>& answers) {
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
    QEventLoop* loop_ = nullptr;
};

}  // namespace tavrin::test
