/*
 * Helpers for picking and reading the assembler source file: matching a name against the dialog
 * filter's patterns, taking a file from the command line, reading a file's bytes with a size
 * limit, and cutting a path down to the name shown in the window.
 */
#include "app/source_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace tavrin {

// Takes the patterns inside the last parentheses of kSourceFilter and splits them on spaces; for a
// filter shaped like "Source (*.a *.b)" the patterns are "*.a" and "*.b". Each pattern becomes an
// anchored regular expression, and any single match accepts the name.
bool MatchesSourceFilter(const QString& fileName) {
    const QString filter = QString::fromLatin1(kSourceFilter);
    const qsizetype open = filter.lastIndexOf(u'(');
    const QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

QString ArgumentSourceFile(const QStringList& arguments) {
    // arguments.at(1) is the first argument after the program name; only an existing path that is
    // not a directory is taken.
    if (arguments.size() < 2) return QString();
    const QString& name = arguments.at(1);
    if (name.isEmpty()) return QString();
    const QFileInfo info(name);
    return info.exists() && !info.isDir() ? name : QString();
}

// Returns nullopt for an empty path, a directory, a failed open, a read error, or more than
// kMaxSourceBytes of content.
std::optional<std::string> ReadSourceFile(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    // Read to the end rather than trusting the size: it can change under us,
    // and special files report none.
    for (;;) {
        const qint64 n = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
        if (bytes.size() > kMaxSourceBytes) return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Cuts after the last slash or backslash, then strips surrounding quotes: "\"C:\\a\\b.asm\"" gives
// b.asm".
QString FilePart(const QString& name) {
    QString part = name;
    const qsizetype cut = std::max(part.lastIndexOf(u'\\'), part.lastIndexOf(u'/'));
    if (cut >= 0) part = part.mid(cut + 1);
    while (part.startsWith(u'"')) part.remove(0, 1);
    while (part.endsWith(u'"')) part.chop(1);
    return part;
}

}  // namespace tavrin
