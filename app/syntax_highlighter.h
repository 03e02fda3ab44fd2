// Colours a source line the way the assembler reads it: comments, label
// definitions, mnemonics and the CONST keyword, numbers, and names.
#pragma once

#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <vector>

class QTextDocument;

namespace tavrin {

enum class SourceToken { Mnemonic, Keyword, Number, Name, Label, Comment };
inline constexpr int kSourceTokenKinds = 6;

struct TokenSpan {
    int start;
    int length;
    SourceToken token;
    bool operator==(const TokenSpan&) const = default;
};

// The coloured pieces of one line, left to right; text that the assembler
// would reject (an unknown first word) stays plain.
std::vector<TokenSpan> ClassifySourceLine(QStringView line);

class SyntaxHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit SyntaxHighlighter(QTextDocument* document);

    const QTextCharFormat& Format(SourceToken token) const {
        return formats_[static_cast<std::size_t>(token)];
    }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    std::array<QTextCharFormat, kSourceTokenKinds> formats_;
};

}  // namespace tavrin
