/*
 * Implements IDialogs with Qt's modal dialogs, every one of which runs through Exec so that
 * CloseAll can end them. Exec records each running dialog in open_ by a guarded pointer; once
 * CloseAll has set closed_, every later Exec returns false without showing anything, which each
 * caller reads as cancelled. CloseAll rejects each dialog still open, ending its modal loop.
 */
#include "desktop/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace tavrin {

namespace {

// None falls out of the switch to the same NoIcon as any other value.
QMessageBox::Icon ToolkitIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

bool QtDialogs::Exec(QDialog& dialog) {
    // After shutdown nothing is shown and the caller gets "cancelled".
    if (closed_) return false;
    // The guarded pointer turns null if the dialog is destroyed, which CloseAll checks.
    open_.append(QPointer<QDialog>(&dialog));
    const int result = dialog.exec();
    open_.removeAll(QPointer<QDialog>(&dialog));
    // A dialog accepted while shutdown began still counts as cancelled.
    return result == QDialog::Accepted && !closed_;
}

void QtDialogs::Message(QWidget* parent, MessageIcon icon, const QString& title,
                        const QString& text) {
    QMessageBox box(ToolkitIcon(icon), title, text, QMessageBox::Ok, parent);
    // The result does not matter: the box has only OK.
    Exec(box);
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const QString& title,
                                           const QString& initial, const QString& filter) {
    QFileDialog dialog(parent, title);
    // Only an existing file can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, because only it can show the filter by its name alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(filter);
    // Preselects the file or folder the caller suggests.
    if (!initial.isEmpty()) dialog.selectFile(initial);
    if (!Exec(dialog)) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog without a selection also yields nullopt.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

std::optional<QString> QtDialogs::SaveFile(QWidget* parent, const QString& title,
                                           const QString& initial, const QString& filter) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // As OpenFile: the filter shown by its name alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(filter);
    // The filter's first pattern gives a name typed without one its suffix.
    const qsizetype dot = filter.indexOf(QStringLiteral("*."));
    if (dot >= 0) {
        const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), dot);
        dialog.setDefaultSuffix(filter.mid(dot + 2, end < 0 ? -1 : end - dot - 2));
    }
    if (!initial.isEmpty()) dialog.selectFile(initial);
    if (!Exec(dialog)) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

std::optional<QString> QtDialogs::AskText(QWidget* parent, const QString& title,
                                          const QString& label, const QString& defaultText) {
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(defaultText);
    if (!Exec(dialog)) return std::nullopt;
    // An accepted empty text is returned as an empty string, not as nullopt.
    return dialog.textValue();
}

SaveChoice QtDialogs::AskSave(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // A message box ends with its button's code rather than Accepted, so the
    // answer is read from the button.
    Exec(box);
    // A box ended by CloseAll is cancelled whatever button it reports.
    if (closed_) return SaveChoice::Cancel;
    // Any other button, or none, counts as Cancel.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

void QtDialogs::CloseAll() {
    closed_ = true;
    // Iterates a copy, since open_ can change while dialogs are being closed.
    const auto open = open_;
    for (const QPointer<QDialog>& dialog : open) {
        // Dialogs already destroyed are skipped.
        if (dialog) dialog->reject();
    }
}

}  // namespace tavrin
