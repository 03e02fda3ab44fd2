// A drawing surface of a port panel: holds the picture that DrawLeds or
// DrawSevenSegment painted and shows it. Painting happens on the GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "word/word.h"

namespace tavrin {

class CanvasWidget final : public QWidget {
    Q_OBJECT
  public:
    using Painter = void (*)(Word, QPaintDevice&);

    CanvasWidget(Painter painter, QWidget* parent);

    // Repaints the picture for this word unless it shows it already.
    void Show(Word word);
    const QImage& Image() const { return image_; }
    // How often the picture was painted, for checking that unchanged values
    // cost no drawing.
    int PaintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Painter painter_;
    QImage image_;
    std::optional<Word> shown_;
    int paintCount_ = 0;
};

}  // namespace tavrin
