#include "desktop/panels/digit_field.h"

#include <QKeyEvent>
#include <QValidator>

#include "word/word_text.h"

namespace tavrin {

namespace {

// Takes signed decimal text, which the Direct view converts; an empty field
// and a lone "-" stand for 0 and are taken too.
class DecimalValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.isEmpty() || input == u"-") return Acceptable;
        const QByteArray bytes = input.toLatin1();
        return IsNumberText({bytes.constData(), static_cast<std::size_t>(bytes.size())},
                            kDecimalNumber) &&
                       !input.startsWith(u'+')
                   ? Acceptable
                   : Invalid;
    }
};

}  // namespace

DigitField::DigitField(QWidget* parent) : QLineEdit(parent) {
    // Pasted text passes the validator only; typed text also the key filter.
    setValidator(new DecimalValidator(this));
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
