#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The parts the catalogue's small editors share, so they read and behave alike.
namespace CatalogEditorParts {

// The title as a heading, then the button that names (and, for a new line, picks) the article.
APP_EXPORT QPushButton *addHead(QDialog *dialog, QVBoxLayout *column, const QString &title, const QString &articleName,
                                bool articleChosenHere);

struct NumberRow
{
    QString prefix; // object names: "<prefix>_<name>", "<prefix>Error_<name>"
    QString name;
    QString label;
    QString text;
};

struct NumberCell
{
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr; // "Número inválido", hidden until the number does not read
};

// One row of `form`: a number field with its sentence beneath.
APP_EXPORT NumberCell addNumberRow(QFormLayout *form, QWidget *owner, const NumberRow &row);

// "Cancelar" (rejects) and "Gravar" at the foot of `column`; returns "Gravar".
APP_EXPORT QPushButton *addFoot(QDialog *dialog, QVBoxLayout *column, const QString &prefix);

struct Sent
{
    std::exception_ptr failure; // none when the save went through
};

// Sends an editor's `values` through `save` and gives back the failure it met, or none. With no
// `save` at all the failure says `unavailable`.
APP_EXPORT QCoro::Task<Sent> send(std::function<QCoro::Task<void>(Row)> save, Row values,
                                                QString unavailable);

} // namespace CatalogEditorParts
