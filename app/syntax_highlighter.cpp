#include "app/syntax_highlighter.h"

#include <QColor>
#include <QFont>
#include <string>

#include "isa/opcodes.h"
#include "parser/source_text.h"

namespace tavrin {

namespace {

// After normalisation the assembler knows only the blank; a TAB has become one.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// [first, last) of `line` without blanks at either end.
void Trim(QStringView line, int& first, int& last) {
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
}

bool StartsNumber(QStringView word, bool signAllowed) {
    if (word.isEmpty()) return false;
    QChar c = word[0];
    if (signAllowed && (c == u'-' || c == u'+') && word.size() > 1) c = word[1];
    return c == u'$' || c == u'%' || (c >= u'0' && c <= u'9');
}

struct WordSpan {
    int start;
    int length;
};

std::vector<WordSpan> Words(QStringView line, int first, int last) {
    std::vector<WordSpan> words;
    int i = first;
    while (i < last) {
        while (i < last && IsBlank(line[i])) ++i;
        const int start = i;
        while (i < last && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back({start, i - start});
    }
    return words;
}

void ClassifyStatement(QStringView line, int first, int last, std::vector<TokenSpan>& spans) {
    const QStringView text = line.mid(first, last - first);
    if (text.endsWith(u':')) {
        spans.push_back({first, last - first, SourceToken::Label});
        return;
    }
    if (const qsizetype equals = text.indexOf(u'='); equals >= 0) {
        int nameFirst = first;
        int nameLast = first + static_cast<int>(equals);
        Trim(line, nameFirst, nameLast);
        if (nameLast > nameFirst)
            spans.push_back({nameFirst, nameLast - nameFirst, SourceToken::Name});
        int valueFirst = first + static_cast<int>(equals) + 1;
        const qsizetype second = text.indexOf(u'=', equals + 1);
        int valueLast = second >= 0 ? first + static_cast<int>(second) : last;
        Trim(line, valueFirst, valueLast);
        if (StartsNumber(line.mid(valueFirst, valueLast - valueFirst), true))
            spans.push_back({valueFirst, valueLast - valueFirst, SourceToken::Number});
        return;
    }
    const std::vector<WordSpan> words = Words(line, first, last);
    if (words.empty()) return;
    // Folded as the assembler folds (ASCII letters only); a character beyond
    // Latin-1 becomes '?', which no mnemonic holds either.
    const std::string head =
        AsciiUpper(line.mid(words[0].start, words[0].length).toLatin1().toStdString());
    auto operand = [&](std::size_t index, SourceToken nameKind) {
        if (words.size() <= index) return;
        const WordSpan& w = words[index];
        const bool number = StartsNumber(line.mid(w.start, w.length), false);
        spans.push_back({w.start, w.length, number ? SourceToken::Number : nameKind});
    };
    if (head == "CONST") {
        spans.push_back({words[0].start, words[0].length, SourceToken::Keyword});
        if (words.size() > 1) spans.push_back({words[1].start, words[1].length, SourceToken::Name});
        operand(2, SourceToken::Name);
        return;
    }
    const OpcodeInfo* info = FindMnemonic(head);
    if (info == nullptr) return;
    spans.push_back({words[0].start, words[0].length, SourceToken::Mnemonic});
    switch (info->kind) {
        case OperandKind::Immediate:  // a number or a constant's name
        case OperandKind::Variable:
            operand(1, SourceToken::Name);
            break;
        case OperandKind::Label:
            operand(1, SourceToken::Label);
            break;
        case OperandKind::None:
            break;
    }
}

}  // namespace

std::vector<TokenSpan> ClassifySourceLine(QStringView line) {
    std::vector<TokenSpan> spans;
    const int size = static_cast<int>(line.size());
    const qsizetype hash = line.indexOf(u'#');
    const int code = hash < 0 ? size : static_cast<int>(hash);
    int pieceStart = 0;
    for (;;) {
        const qsizetype semicolon = line.left(code).indexOf(u';', pieceStart);
        const int pieceEnd = semicolon < 0 ? code : static_cast<int>(semicolon);
        int first = pieceStart;
        int last = pieceEnd;
        Trim(line, first, last);
        if (last > first) ClassifyStatement(line, first, last, spans);
        if (semicolon < 0) break;
        pieceStart = pieceEnd + 1;
    }
    if (hash >= 0) spans.push_back({code, size - code, SourceToken::Comment});
    return spans;
}

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    auto set = [this](SourceToken token, QColor colour, bool bold, bool italic) {
        QTextCharFormat& format = formats_[static_cast<std::size_t>(token)];
        format.setForeground(colour);
        if (bold) format.setFontWeight(QFont::Bold);
        format.setFontItalic(italic);
    };
    set(SourceToken::Mnemonic, QColor(0, 0, 170), true, false);
    set(SourceToken::Keyword, QColor(120, 0, 140), true, false);
    set(SourceToken::Number, QColor(175, 85, 0), false, false);
    set(SourceToken::Name, QColor(0, 115, 115), false, false);
    set(SourceToken::Label, QColor(170, 0, 0), true, false);
    set(SourceToken::Comment, QColor(110, 120, 110), false, true);
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    for (const TokenSpan& span : ClassifySourceLine(text))
        setFormat(span.start, span.length, Format(span.token));
}

}  // namespace tavrin
