#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The captioned inputs the card's tabs are made of, and setting their text from the dialog's
// state without it counting as typing.
namespace KanbanTabFields {
// A caption over a one-line input, added to `into`; `width` < 0 lets it stretch.
APP_EXPORT QLineEdit *line(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption,
                           int width = -1);
// A caption over a fixed input of `lines` lines.
APP_EXPORT QPlainTextEdit *lines(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption,
                                 int lines);
// A caption over the value list of the users among `lookups` (rows of "Kind" "User").
APP_EXPORT QComboBox *users(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption,
                            const Rows &lookups);
// Shows `code` chosen, or nothing chosen when it is not in the list.
APP_EXPORT void choose(QComboBox *list, const QString &code);
APP_EXPORT void setText(QLineEdit *input, const QString &text);
APP_EXPORT void setText(QPlainTextEdit *input, const QString &text);
} // namespace KanbanTabFields
