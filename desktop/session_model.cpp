#include "desktop/session_model.h"

#include <QFile>

namespace tavrin {

QString Latin1Text(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

SessionModel::SessionModel(Session& session, QObject* parent)
    : QObject(parent), session_(session), boardKind_(session.Machine().GetBoardKind()) {
    qRegisterMetaType<tavrin::ProgramResult>();
}

void SessionModel::SetSourceFile(const QString& path) {
    if (path == sourceFile_) return;
    sourceFile_ = path;
    session_.SetSourcePath(QFile::encodeName(path).toStdString());
    emit sourceFileChanged(path);
}

void SessionModel::Programm() {
    if (IsRunning()) return;
    const ProgramResult result = session_.ProgrammFile();
    if (result.outcome == ProgramResult::Outcome::Programmed ||
        result.outcome == ProgramResult::Outcome::ParserError) {
        emit programmed(result.Ok(), result.errorLine, Latin1Text(result.errorText));
    }
    emit programmFinished(result);
}

void SessionModel::Clear() {
    if (IsRunning()) return;
    session_.Clear();
    emit cleared();
}

void SessionModel::Reset() {
    if (IsRunning()) return;
    session_.Reset();
}

bool SessionModel::SetBoardKind(BoardKind kind) {
    if (IsRunning()) return false;
    if (kind == boardKind_) return true;
    session_.Wait();  // a run that is still ending
    session_.Machine().SetBoardKind(kind);
    boardKind_ = kind;
    emit boardKindChanged(kind);
    return true;
}

TravelResult SessionModel::Travel(std::uint64_t step) {
    if (IsRunning()) return {TravelOutcome::Running, 0};
    session_.Wait();  // a run that is still ending
    const TravelResult result = session_.Machine().Travel(step);
    if (result.outcome == TravelOutcome::Done) emit travelled(step);
    return result;
}

void SessionModel::Run() {
    if (IsRunning()) return;
    if (session_.Run() == Controller::kRunFailed) {
        emit runFailed(QString::fromStdString(session_.Machine().RunError()));
        return;
    }
    runUnreported_ = true;
    Poll();
}

void SessionModel::Poll() {
    if (polling_) return;
    // Followers of runningChanged switch buttons, which sends events that come
    // back here; a nested poll that saw the run end would be overwritten by
    // the rest of this one. So polls do not nest, and this one looks again
    // until the state it announced is still the state of the run.
    polling_ = true;
    int running = IsRunning() ? 1 : 0;
    while (running != previousRunning_) {
        previousRunning_ = running;
        emit runningChanged(running != 0);
        running = IsRunning() ? 1 : 0;
    }
    polling_ = false;
    if (runUnreported_ && running == 0) {
        runUnreported_ = false;
        emit runEnded();
    }
}

}  // namespace tavrin
