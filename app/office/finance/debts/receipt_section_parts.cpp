/*
 * Creates the headings and captioned fields of the receipt form and pushes later state into its
 * lists and editors. Typed text flows from an editor into the caller's string through a stored
 * pointer; the two show functions carry values the other way. Both of them avoid needless changes
 * to a widget the user may be working in.
 */
#include "office/finance/debts/receipt_section_parts.h"

#include "platform/ui/kivo_style.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ReceiptSectionParts {

QWidget *title(const QString &number, const QString &text, const QString &line, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceXs);
    auto *top = new QHBoxLayout;
    auto *circle = new QLabel(number, box);
    circle->setObjectName(QStringLiteral("receiptSectionNumber"));
    circle->setAlignment(Qt::AlignCenter);
    // The 13 pixel radius in the style is half of this side, which makes the square label a
    // circle; the two must change together.
    circle->setFixedSize(26, 26);
    circle->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 13px; font-weight: bold;")
                              .arg(QColor(KivoStyle::seedRgb).name()));
    top->addWidget(circle);
    auto *heading = new QLabel(text, box);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    top->addWidget(heading, 1);
    column->addLayout(top);
    auto *under = new QLabel(line, box);
    KivoStyle::setKind(under, KivoStyle::Kind::help);
    column->addWidget(under);
    auto *rule = new QFrame(box);
    KivoStyle::setKind(rule, KivoStyle::Kind::divider);
    column->addWidget(rule);
    return box;
}

QWidget *textField(const QString &caption, QString *text, int maxLength, const char *objectName, QWidget *parent,
                   QLineEdit **editor)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption, box);
    KivoStyle::setKind(label, KivoStyle::Kind::help);
    column->addWidget(label);
    auto *field = new QLineEdit(box);
    field->setObjectName(QLatin1String(objectName));
    field->setMaxLength(maxLength);
    // Filled before the connection exists, so this does not write back. A stored text longer than
    // `maxLength` is cut in the field only, and the string keeps its full length until the first
    // edit.
    field->setText(*text);
    // `box` is the context object, so the connection ends with it; until then the string behind
    // `text` must stay at its address.
    QObject::connect(field, &QLineEdit::textChanged, box, [text](const QString &typed) { *text = typed; });
    column->addWidget(field);
    *editor = field;
    return box;
}

void showList(JqValueList *list, const QList<JqValueListItem> &items, const QString &value, bool open,
              const JqValueList::OnChanged &onChanged)
{
    bool known = false;
    for (const JqValueListItem &item : items) {
        known |= item.value.toString() == value;
    }
    list->setItems(items);
    // An unknown code shows as no choice but is not cleared at the caller. An empty code is no
    // choice even if an item carries an empty value.
    list->setInitialValue(known && !value.isEmpty() ? QVariant(value) : QVariant());
    // True when the list's state contradicts `open`: disabled but to be opened, or enabled but to
    // be closed. It relies on the list being disabled exactly while it has no callback.
    if (list->testAttribute(Qt::WA_Disabled) == open) {
        list->setOnChanged(open ? onChanged : JqValueList::OnChanged());
    }
}

void showText(QLineEdit *editor, const QString &text)
{
    // QLineEdit::setText moves the cursor to the end, which would disturb someone typing in the
    // middle.
    if (editor->text() != text) {
        editor->setText(text);
    }
}

} // namespace ReceiptSectionParts
