/*
 * Keeps an off-screen image that the painter function redraws only when the shown word changes,
 * and copies that image to the screen on each paint event.
 */
#include "desktop/panels/canvas_widget.h"

#include <QPainter>

#include "desktop/panels/drawing.h"

namespace tavrin {

CanvasWidget::CanvasWidget(Painter painter, QWidget* parent)
    : QWidget(parent),
      painter_(painter),
      image_(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32) {
    setFixedSize(kCanvasWidth, kCanvasHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // shown_ starts empty, so this first call always paints, even for the word 0.
    Show(0);
}

void CanvasWidget::Show(Word word) {
    if (shown_ == word) return;
    shown_ = word;
    painter_(word, image_);
    ++paintCount_;
    update();
}

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace tavrin
