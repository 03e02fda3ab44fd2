#include "ports/digit_field.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace tavrin {

DigitField::DigitField(QWidget* parent) : QLineEdit(parent) {
    // Pasted text passes the validator only; typed text also the key filter.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
}

void DigitField::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool command =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                event->accept();  // swallowed: no digit
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace tavrin
