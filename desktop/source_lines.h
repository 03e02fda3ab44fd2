// A source file as the editor holds it: one text line per source line, and the
// bytes that ended each line, so that a file comes back byte for byte when it
// is saved unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrin {

// A CR that ends no line is an ordinary character to the assembler; the text
// widget would break the line there, so the editor shows this sign instead.
inline constexpr char16_t kLoneCarriageReturn = u'\u240D';

struct SourceLines {
    // Each line's text, one character per byte (Latin-1), without its line end.
    QStringList lines;
    // ends[i] ends lines[i]: LF, CR LF, LF CR or CR LF CR. The last line has
    // none, so there is one end fewer than lines.
    std::vector<QByteArray> ends;
};

// Cuts the bytes into lines where the assembler sees a line end, so that the
// editor's line numbers are the assembler's.
SourceLines SplitSource(const QByteArray& bytes);

// The line end that a new line gets: the file's first one, or LF.
QByteArray DefaultLineEnd(const SourceLines& source);

// The position of a character that no source byte can stand for.
struct Unencodable {
    int line;    // 1-based
    int column;  // 1-based
    QChar character;
};

// Joins the lines with their ends back into bytes; nullopt and the first
// character above U+00FF (other than the CR sign) when there is one.
std::optional<QByteArray> JoinSource(const SourceLines& source, Unencodable* problem = nullptr);

}  // namespace tavrin
