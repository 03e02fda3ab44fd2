/*
 * Converts between file bytes and the editor's Latin-1 lines: the assembler's splitter decides the
 * cuts, each line's end bytes are kept aside, and joining writes them back, so an unchanged text
 * reproduces the file.
 */
#include "desktop/source_lines.h"

#include "assembler/grammar.h"

namespace tavrin {

SourceLines SplitSource(const QByteArray& bytes) {
    SourceLines source;
    for (const LineSpan& span :
         SplitSourceLines({bytes.constData(), static_cast<std::size_t>(bytes.size())})) {
        const auto start = static_cast<qsizetype>(span.start);
        const auto length = static_cast<qsizetype>(span.length);
        QString line = QString::fromLatin1(bytes.constData() + start, length);
        // A CR inside a line would break it in the text widget; the sign stands for it, and
        // JoinSource turns it back into the byte.
        line.replace(u'\r', QChar(kLoneCarriageReturn));
        source.lines.append(line);
        // The last line's span has endLength 0, which keeps ends one shorter than lines.
        if (span.endLength > 0)
            source.ends.push_back(
                bytes.mid(start + length, static_cast<qsizetype>(span.endLength)));
    }
    return source;
}

QByteArray DefaultLineEnd(const SourceLines& source) {
    return source.ends.empty() ? QByteArray("\n") : source.ends.front();
}

std::optional<QByteArray> JoinSource(const SourceLines& source, Unencodable* problem) {
    QByteArray bytes;
    for (qsizetype i = 0; i < source.lines.size(); ++i) {
        const QString& line = source.lines[i];
        for (qsizetype c = 0; c < line.size(); ++c) {
            const QChar ch = line[c];
            if (ch == QChar(kLoneCarriageReturn)) {
                bytes.append('\r');
            } else if (ch.unicode() <= 0xFF) {
                bytes.append(static_cast<char>(ch.unicode()));
            } else {
                if (problem != nullptr)
                    *problem = {static_cast<int>(i) + 1, static_cast<int>(c) + 1, ch};
                return std::nullopt;
            }
        }
        // Only lines with a kept end get one, so the last line, and any line past the kept ends,
        // is joined without.
        if (static_cast<std::size_t>(i) < source.ends.size()) bytes.append(source.ends[i]);
    }
    return bytes;
}

}  // namespace tavrin
