#include "desktop/settings.h"

#include <QSettings>
#include <QString>

namespace tavrin {

namespace {

constexpr const char* kBoardKey = "board";

// One place for the organisation and application names the file is kept under.
struct Settings : QSettings {
    Settings() : QSettings(QStringLiteral("Tavrin"), QStringLiteral("Tavrin")) {}
};

}  // namespace

BoardKind StoredBoardKind() {
    const QString name = Settings().value(QLatin1String(kBoardKey)).toString();
    return ParseBoardKind(name.toStdString()).value_or(BoardKind::Classic);
}

void StoreBoardKind(BoardKind kind) {
    const std::string_view name = BoardKindName(kind);
    Settings().setValue(QLatin1String(kBoardKey),
                        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace tavrin
