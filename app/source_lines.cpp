/*
 * Splits source bytes into Latin-1 lines while keeping each line end's exact bytes, so JoinSource
 * can rebuild the file byte for byte. A carriage return that is not part of a line end stays
 * inside its line as kLoneCarriageReturn, and characters outside Latin-1 cannot be written back.
 */
#include "app/source_lines.h"

namespace tavrin {

// For "a\r\nb\n\rc" the lines are "a", "b", "c" and the ends "\r\n", "\n\r": the second LF at 5
// has 'b' before it, and the CR at 6 is taken after it.
SourceLines SplitSource(const QByteArray& bytes) {
    SourceLines source;
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    auto addLine = [&](qsizetype end) {
        QString line = QString::fromLatin1(bytes.constData() + start, end - start);
        line.replace(u'\r', QChar(kLoneCarriageReturn));
        source.lines.append(line);
    };
    for (;;) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) break;
        // A CR before the LF belongs to the line end unless the previous line
        // end already took it (LF CR); a CR after the LF always does.
        qsizetype contentEnd = lf;
        if (contentEnd > start && bytes[contentEnd - 1] == '\r') --contentEnd;
        qsizetype next = lf + 1;
        if (next < size && bytes[next] == '\r') ++next;
        addLine(contentEnd);
        source.ends.push_back(bytes.mid(contentEnd, next - contentEnd));
        start = next;
    }
    // The text after the last LF, possibly empty, is always a line, so lines has one more entry
    // than ends.
    addLine(size);
    return source;
}

QByteArray DefaultLineEnd(const SourceLines& source) {
    // The file's first line end, or "\n" when the file has a single line.
    return source.ends.empty() ? QByteArray("\n") : source.ends.front();
}

// Each character at or below 0xFF becomes that byte; the first character above fails the join and
// is reported with its 1-based line and column. The last line has no stored end, so nothing is
// added after it.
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
        if (static_cast<std::size_t>(i) < source.ends.size()) bytes.append(source.ends[i]);
    }
    return bytes;
}

}  // namespace tavrin
