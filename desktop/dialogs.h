// Every modal window the shell opens goes through this interface, so tests can
// answer and record them instead of a person.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace tavrin {

enum class MessageIcon { None, Information, Error };

// The answer to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

class IDialogs {
  public:
    virtual ~IDialogs() = default;
    // A message box with one OK button; returns when it is closed.
    virtual void Message(QWidget* parent, MessageIcon icon, const QString& title,
                         const QString& text) = 0;
    // A file-open dialog; nullopt when cancelled. `filter` is "shown name (patterns)".
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                            const QString& initial, const QString& filter) = 0;
    // A file-save dialog, which asks before replacing a file; nullopt when
    // cancelled. `filter` as for OpenFile.
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& title,
                                            const QString& initial, const QString& filter) = 0;
    // A one-line input dialog; nullopt when cancelled.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& defaultText) = 0;
    // Asks whether unsaved changes are saved, discarded, or the action that
    // would lose them is cancelled; Cancel when the dialog is closed.
    virtual SaveChoice AskSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // Shutdown: ends every open dialog as cancelled; later ones return at once.
    virtual void CloseAll() = 0;
};

// The real dialogs of the toolkit.
class QtDialogs final : public IDialogs {
  public:
    void Message(QWidget* parent, MessageIcon icon, const QString& title,
                 const QString& text) override;
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& initial,
                                    const QString& filter) override;
    std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& initial,
                                    const QString& filter) override;
    std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& defaultText) override;
    SaveChoice AskSave(QWidget* parent, const QString& title, const QString& text) override;
    void CloseAll() override;

  private:
    // Runs the dialog modally unless the shutdown has begun.
    bool Exec(QDialog& dialog);

    QList<QPointer<QDialog>> open_;
    bool closed_ = false;
};

}  // namespace tavrin
