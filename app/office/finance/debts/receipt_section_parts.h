#pragma once

#include "controls/jq_value_list.h"

#include <QString>

class QLineEdit;
class QWidget;

// Pieces the sections of the receipt dialog share.
namespace ReceiptSectionParts {

// A numbered section heading: the number in a filled circle, the title and a line under it.
QWidget *title(const QString &number, const QString &text, const QString &line, QWidget *parent);

// A caption over a one-line text field bound to `text` (which must outlive the field).
QWidget *textField(const QString &caption, QString *text, int maxLength, const char *objectName, QWidget *parent,
                   QLineEdit **editor);

// Shows `items` with `value` chosen (none when it is not among them); the list takes choices
// only while `open`. The callback is touched only when openness changes, so a list whose own
// choice is being handled never loses the callback that runs.
void showList(JqValueList *list, const QList<JqValueListItem> &items, const QString &value, bool open,
              const JqValueList::OnChanged &onChanged);

// Writes `text` into `editor` unless it already holds it (the cursor stays where it was).
void showText(QLineEdit *editor, const QString &text);

} // namespace ReceiptSectionParts
