// The session seen from Qt: the commands of the main window with signals for
// what they changed, so that the main window, the inspector and the editor
// follow one session without knowing each other's widgets.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "machine/board_kind.h"
#include "session/session.h"

namespace tavrin {

class SessionModel final : public QObject {
    Q_OBJECT
  public:
    explicit SessionModel(Session& session, QObject* parent = nullptr);

    Session& GetSession() { return session_; }
    Controller& Machine() { return session_.Machine(); }
    bool IsRunning() const { return session_.IsRunning(); }

    // The file that "Programm" reads, as the file field shows it.
    QString SourceFile() const { return sourceFile_; }
    void SetSourceFile(const QString& path);

    // The commands. Those that change memory or registers are refused while a
    // run is in progress, wherever they come from.
    void Programm();
    void Clear();
    void Reset();
    void Run();
    void Stop() { session_.Stop(); }
    // Puts the machine at the state after `step` instructions of the recorded
    // run (Controller::Travel); refused while a run is in progress.
    TravelResult Travel(std::uint64_t step);

    // The board the controller sits on. A change resets the interrupt lines
    // and devices, so it is refused (false) while a run is in progress.
    BoardKind GetBoardKind() const { return boardKind_; }
    bool SetBoardKind(BoardKind kind);

    // Compares the running state with the last poll: emits runningChanged when
    // it changed, and runEnded once after a run started by Run has ended.
    void Poll();

  signals:
    void sourceFileChanged(const QString& path);
    // After every "Programm" that reached the assembler: ok, or the error's
    // line and text. programmFinished follows, once every follower has seen it.
    void programmed(bool ok, int errorLine, const QString& errorText);
    void programmFinished(const tavrin::ProgramResult& result);
    // "Clear" emptied the memory.
    void cleared();
    void runningChanged(bool running);
    // A run started by Run could not start (the reason), or has ended.
    void runFailed(const QString& reason);
    void runEnded();
    void boardKindChanged(tavrin::BoardKind kind);
    // Travel put the machine at another step: registers, memory and panels
    // changed without a run.
    void travelled(quint64 step);

  private:
    Session& session_;
    QString sourceFile_;
    BoardKind boardKind_;
    int previousRunning_ = -1;
    bool runUnreported_ = false;
    bool polling_ = false;
};

// 8-bit text as the user sees it: one byte, one character.
QString Latin1Text(std::string_view bytes);

}  // namespace tavrin
