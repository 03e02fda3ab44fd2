// The "Direct" view's text field: the user can type digits only. The program's
// value may still put a "-" in front, which the user can then edit around.
#pragma once

#include <QLineEdit>

namespace tavrin {

class DigitField final : public QLineEdit {
    Q_OBJECT
  public:
    explicit DigitField(QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavrin
