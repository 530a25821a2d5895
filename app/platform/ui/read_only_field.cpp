#include "platform/ui/read_only_field.h"

#include "platform/ui/kivo_style.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QVariant>

namespace {
const char *const readOnlyProperty = "kivoReadOnly";
} // namespace

void ReadOnlyField::mark(QWidget *field)
{
    if (!field) {
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->setReadOnly(true);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        plain->setReadOnly(true);
    } else if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        rich->setReadOnly(true);
    }
    field->setFocusPolicy(Qt::NoFocus);
    // Clicks go to what is behind it: no caret, no selection, nothing that looks like typing.
    field->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    field->setProperty(readOnlyProperty, true);
    // The same look where no page sheet draws it (the office draws its inputs with the palette).
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, KivoStyle::surfaceVariant());
    palette.setColor(QPalette::Text, KivoStyle::onSurface());
    field->setPalette(palette);
    if (field->testAttribute(Qt::WA_WState_Polished)) {
        field->style()->unpolish(field);
        field->style()->polish(field);
        field->update();
    }
}

bool ReadOnlyField::isMarked(const QWidget *field)
{
    return field && field->property(readOnlyProperty).toBool();
}
