#pragma once

#include "platform/app_export.h"

#include <QString>

class BusySpinner;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The controls of one field of the row dialog, each under its label with a note line below:
// built here, wired by the dialog.
namespace JqEntityTabControls {

struct Built
{
    QWidget *box = nullptr;     // what goes into the dialog's column
    QWidget *control = nullptr; // the line, the text box or the value list
    QLabel *note = nullptr;     // hidden until it has something to say; none when locked
};

struct TextSetup
{
    QString name;
    QString text;
    bool locked = false;
    bool number = false; // typed as a decimal number
};

struct Buttons
{
    QHBoxLayout *row = nullptr;
    QPushButton *remove = nullptr; // only when the row may be deleted
    QPushButton *close = nullptr;
    QPushButton *save = nullptr; // only when the row may be written
    BusySpinner *saveBusy = nullptr; // inside "Gravar", shown while a write runs
};

// The dialog's button line: "Eliminar" at the left, "Fechar" and "Gravar" at the right, none
// of them taking Enter.
APP_EXPORT Buttons buttonRow(bool canDelete, bool canSave, QWidget *parent);

// A one-line input ("Observacoes": four lines; passwords hidden as typed).
APP_EXPORT Built textInput(const TextSetup &setup, QWidget *parent);
// An empty value list with no choice callback yet.
APP_EXPORT Built valueList(const QString &name, bool locked, QWidget *parent);
// The file name, read-only, beside an attach button that stays off.
APP_EXPORT Built fileField(const QString &name, const QString &text, QWidget *parent);

} // namespace JqEntityTabControls
