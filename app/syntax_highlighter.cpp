/*
 * A QSyntaxHighlighter that colours each text block from the spans ClassifySourceLine finds, with
 * one fixed character format per word class kept in formats_ and filled in the constructor.
 */
#include "app/syntax_highlighter.h"

#include <QColor>
#include <QFont>

namespace tavrin {

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    // Bold is set only when asked for, while italic is always set explicitly.
    auto set = [this](WordClass kind, QColor colour, bool bold, bool italic) {
        QTextCharFormat& format = formats_[static_cast<std::size_t>(kind)];
        format.setForeground(colour);
        if (bold) format.setFontWeight(QFont::Bold);
        format.setFontItalic(italic);
    };
    set(WordClass::Mnemonic, QColor(0, 0, 170), true, false);
    set(WordClass::Keyword, QColor(120, 0, 140), true, false);
    set(WordClass::Number, QColor(175, 85, 0), false, false);
    set(WordClass::Name, QColor(0, 115, 115), false, false);
    set(WordClass::Label, QColor(170, 0, 0), true, false);
    set(WordClass::Comment, QColor(110, 120, 110), false, true);
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    // One byte per character, as the file holds it; a character beyond
    // Latin-1 becomes '?', which no mnemonic or number holds either.
    const QByteArray bytes = text.toLatin1();
    // The spans are offsets into the Latin-1 bytes, which equal character offsets because each
    // character became exactly one byte.
    for (const WordSpan& span :
         ClassifySourceLine({bytes.constData(), static_cast<std::size_t>(bytes.size())}))
        setFormat(static_cast<int>(span.start), static_cast<int>(span.length), Format(span.kind));
}

}  // namespace tavrin
