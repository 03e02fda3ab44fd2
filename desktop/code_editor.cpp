/*
 * Extends a QPlainTextEdit with a child gutter widget that the editor paints itself, and with
 * extra selections tinting the cursor's line and the marked line. The viewport's left margin is
 * set to GutterWidth at start and whenever the block count changes; resizeEvent lays the gutter
 * over that margin, and updateRequest scrolls or repaints it in step with the text. Shift+Return
 * is turned into a plain Return so that every line stays its own text block.
 */
#include "desktop/code_editor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>

namespace tavrin {

// The gutter only forwards painting to its editor, which is a friend and knows the block geometry.
class LineNumberGutter final : public QWidget {
  public:
    explicit LineNumberGutter(CodeEditor* editor) : QWidget(editor), editor_(editor) {}
    // The height is irrelevant because resizeEvent sets the gutter's geometry directly.
    QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }

  private:
    CodeEditor* editor_;
};

namespace {
const QColor kGutterBackground(236, 236, 236);
const QColor kGutterText(130, 130, 130);
const QColor kCurrentLine(255, 252, 220);
constexpr int kGutterPadding = 8;
}  // namespace

const QColor& CodeEditor::MarkColour() {
    // A function-local static, built on the first call and shared by every editor.
    static const QColor colour(255, 190, 190);
    return colour;
}

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    gutter_ = new LineNumberGutter(this);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(fixed);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab advances eight spaces of the fixed font.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    // The gutter widens when the line count gains a digit, e.g. going from 999 to 1000 blocks.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::UpdateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::UpdateSelections);
    setViewportMargins(GutterWidth(), 0, 0, 0);
    UpdateSelections();
}

int CodeEditor::GutterWidth() const {
    int digits = 1;
    // Counts the decimal digits of the block count: 1234 blocks step through 1234, 123, 12, 1 and
    // give 4. At least three digits are reserved, so short files do not shift the text when they
    // grow past 9 or 99 lines.
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
    digits = std::max(digits, 3);
    return 2 * kGutterPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::SetMarkedLine(int line) {
    // Setting the same line again causes no repaint.
    if (line == markedLine_) return;
    markedLine_ = line;
    UpdateSelections();
    // The gutter repaints too, because its red row depends on the marked line.
    gutter_->update();
}

void CodeEditor::GoToLine(int line) {
    // Lines below 1 are taken as 1; a line past the end gives an invalid block and nothing
    // happens.
    const QTextBlock block = document()->findBlockByNumber(std::max(line, 1) - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The gutter sits inside the frame, over the left margin the viewport leaves free.
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // Shift+Return would break the line inside one text block, which the
    // assembler and the line numbers would not see: make it a plain Return.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A copy of the event with Shift cleared but the same key, text, auto-repeat and count.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        // Whether the editor used the copy is reported back on the original event.
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::UpdateGutter(const QRect& rect, int dy) {
    // A scroll moves the gutter's pixels by the same amount; any other update repaints only the
    // band that changed.
    if (dy != 0) {
        gutter_->scroll(0, dy);
    } else {
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
}

// The cursor's line is tinted; the marked line is red over the whole width
// and stays red while the cursor is on it.
void CodeEditor::UpdateSelections() {
    QList<QTextEdit::ExtraSelection> selections;
    QTextEdit::ExtraSelection current;
    current.format.setBackground(kCurrentLine);
    current.format.setProperty(QTextFormat::FullWidthSelection, true);
    // The selection is cleared so the tint marks the cursor's line, not any selected text.
    current.cursor = textCursor();
    current.cursor.clearSelection();
    selections.append(current);
    // The mark is appended after the cursor tint, so it is drawn over it.
    if (markedLine_ > 0) {
        const QTextBlock block = document()->findBlockByNumber(markedLine_ - 1);
        if (block.isValid()) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(MarkColour());
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(block);
            selections.append(mark);
        }
    }
    setExtraSelections(selections);
}

void CodeEditor::PaintGutter(QPaintEvent* event) {
    // Paints on the gutter widget, not on the editor.
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), kGutterBackground);
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber() + 1;
    // The first visible block's top in viewport coordinates, where the gutter rows must line up.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int height = fontMetrics().height();
    const int right = gutter_->width() - kGutterPadding;
    // Stops once a block starts below the area to repaint.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        // Hidden blocks and those ending above the area are skipped, but their numbers are still
        // counted.
        if (block.isVisible() && bottom >= event->rect().top()) {
            if (number == markedLine_) {
                // The marked line's number is drawn white on dark red across the whole gutter
                // width.
                painter.fillRect(0, top, gutter_->width(), bottom - top, QColor(210, 40, 40));
                painter.setPen(Qt::white);
            } else {
                painter.setPen(kGutterText);
            }
            // Numbers are right-aligned, kGutterPadding short of the gutter's right edge.
            painter.drawText(0, top, right, height, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(number));
        }
        block = block.next();
        top = bottom;
        ++number;
    }
}

}  // namespace tavrin
