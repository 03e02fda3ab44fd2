// Colours a source line the way the assembler reads it, through the
// assembler's own word classes.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>

#include "assembler/grammar.h"

class QTextDocument;

namespace tavrin {

class SyntaxHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit SyntaxHighlighter(QTextDocument* document);

    const QTextCharFormat& Format(WordClass kind) const {
        return formats_[static_cast<std::size_t>(kind)];
    }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    std::array<QTextCharFormat, kWordClassCount> formats_;
};

}  // namespace tavrin
