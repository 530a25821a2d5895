/*
 * Builds captioned inputs for a form and writes values into them without raising their change
 * signals. The builders create an input, name it and pass it to one shared helper, which wraps it
 * with its caption and places it in the caller's layout. The setters first compare the shown value
 * with the wanted one and do nothing when they match, so they can be called on every refresh.
 */
#include "repair/board/card/kanban_tab_fields.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/wheel_guard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// A width of 180 fixes the box and gives it no stretch; -1 leaves it free with a stretch of 1, so
// it takes the room that is left.
void kanbanAddCaptioned(QWidget *parent, QBoxLayout *into, const QString &caption, QWidget *input, int width)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceXs);
    auto *label = new QLabel(caption, box);
    KivoStyle::setKind(label, KivoStyle::Kind::help);
    label->setBuddy(input);
    // The inputs are created without a parent; from here the box owns them.
    input->setParent(box);
    input->setAccessibleName(caption);
    column->addWidget(label);
    column->addWidget(input);
    if (width >= 0) {
        box->setFixedWidth(width);
    }
    into->addWidget(box, width >= 0 ? 0 : 1);
}

} // namespace

namespace KanbanTabFields {

QLineEdit *line(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption, int width)
{
    auto *input = new QLineEdit;
    input->setObjectName(name);
    input->setPlaceholderText(caption);
    kanbanAddCaptioned(parent, into, caption, input, width);
    return input;
}

QPlainTextEdit *lines(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption, int lines)
{
    auto *input = new QPlainTextEdit;
    input->setObjectName(name);
    input->setPlaceholderText(caption);
    input->setTabChangesFocus(true);
    // At a line spacing of 16, three lines give 48 plus the spacing above and below.
    input->setFixedHeight(input->fontMetrics().lineSpacing() * lines + 2 * KivoStyle::spaceM);
    kanbanAddCaptioned(parent, into, caption, input, -1);
    return input;
}

QComboBox *users(QWidget *parent, QBoxLayout *into, const QString &name, const QString &caption, const Rows &lookups)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    for (const Row &row : lookups) {
        if (row.value(QStringLiteral("Kind")) == QLatin1String("User")) {
            const QString code = row.value(QStringLiteral("Code"));
            const QString label = row.value(QStringLiteral("Label"));
            list->addItem(label.isEmpty() ? code : label, code);
        }
    }
    // Adding the first item to an empty combo box selects it, so the choice is cleared again;
    // otherwise the first user would look chosen.
    list->setCurrentIndex(-1);
    WheelGuard::install(list);
    kanbanAddCaptioned(parent, into, caption, list, 240);
    return list;
}

void choose(QComboBox *list, const QString &code)
{
    // An empty code means no choice and is not searched for, as it could match an item whose own
    // code is empty. An unknown code also gives -1.
    const int index = code.isEmpty() ? -1 : list->findData(code);
    if (list->currentIndex() != index) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
}

void setText(QLineEdit *input, const QString &text)
{
    if (input->text() != text) {
        const QSignalBlocker quiet(input);
        input->setText(text);
    }
}

void setText(QPlainTextEdit *input, const QString &text)
{
    // setPlainText() resets the cursor and the undo history, so writing back an equal text would
    // disturb someone who is typing.
    if (input->toPlainText() != text) {
        const QSignalBlocker quiet(input);
        input->setPlainText(text);
    }
}

} // namespace KanbanTabFields
