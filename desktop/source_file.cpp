/*
 * Ties the file dialog's filter, the command line and path text to the source file the session
 * reads, with kSourceFilter as the one definition of which names count as sources.
 */
#include "desktop/source_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace tavrin {

bool MatchesSourceFilter(const QString& fileName) {
    const QString filter = QString::fromLatin1(kSourceFilter);
    const qsizetype open = filter.lastIndexOf(u'(');
    // The patterns lie between the last '(' and the closing ')', which the -2 drops: here
    // "*.[tT][xX][tT] *.[aA][sS][mM]".
    const QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        // Each wildcard becomes an anchored expression, so "a.Txt" matches while "a.txt.bak" does
        // not.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

QString ArgumentSourceFile(const QStringList& arguments) {
    if (arguments.size() < 2) return QString();
    const QString& name = arguments.at(1);
    if (name.isEmpty()) return QString();
    const QFileInfo info(name);
    return info.exists() && !info.isDir() ? name : QString();
}

std::optional<std::string> ReadSourceFile(const QString& path) {
    return tavrin::ReadSourceFile(QFile::encodeName(path).toStdString()).bytes;
}

QString FilePart(const QString& name) {
    QString part = name;
    // Whichever separator comes last counts: "C:\dir/x.asm" gives "x.asm"; -1 from both keeps the
    // whole name.
    const qsizetype cut = std::max(part.lastIndexOf(u'\\'), part.lastIndexOf(u'/'));
    if (cut >= 0) part = part.mid(cut + 1);
    while (part.startsWith(u'"')) part.remove(0, 1);
    while (part.endsWith(u'"')) part.chop(1);
    return part;
}

}  // namespace tavrin
