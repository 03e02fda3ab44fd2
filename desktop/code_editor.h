// A plain-text editor with a gutter of line numbers and one marked line (the
// line of the last assembler error).
#pragma once

#include <QPlainTextEdit>

namespace tavrin {

class CodeEditor final : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // Marks the 1-based line (0: none) and repaints; does not move the cursor.
    void SetMarkedLine(int line);
    int MarkedLine() const { return markedLine_; }
    // Puts the cursor at the start of the 1-based line and shows it in the middle.
    void GoToLine(int line);
    int GutterWidth() const;

    static const QColor& MarkColour();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class LineNumberGutter;
    void PaintGutter(QPaintEvent* event);
    void UpdateGutter(const QRect& rect, int dy);
    void UpdateSelections();

    QWidget* gutter_ = nullptr;
    int markedLine_ = 0;
};

}  // namespace tavrin
