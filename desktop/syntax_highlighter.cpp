#include "desktop/syntax_highlighter.h"

#include <QColor>
#include <QFont>

#include "assembler/word_styles.h"

namespace tavrin {

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    for (const WordStyle& style : kWordStyles) {
        QTextCharFormat& format = formats_[static_cast<std::size_t>(style.kind)];
        format.setForeground(QColor(style.red, style.green, style.blue));
        if (style.bold) format.setFontWeight(QFont::Bold);
        format.setFontItalic(style.italic);
    }
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    // One byte per character, as the file holds it; a character beyond
    // Latin-1 becomes '?', which no mnemonic or number holds either.
    const QByteArray bytes = text.toLatin1();
    for (const WordSpan& span :
         ClassifySourceLine({bytes.constData(), static_cast<std::size_t>(bytes.size())}))
        setFormat(static_cast<int>(span.start), static_cast<int>(span.length), Format(span.kind));
}

}  // namespace tavrin
