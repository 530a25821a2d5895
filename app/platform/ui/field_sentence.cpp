/*
 * Ties a field to one label through a dynamic property on the field, and shows, hides and reads
 * the sentence through that link. show() gets the label from reserve(), which returns the linked
 * one or makes a line and searches the layout tree of the field's parent for a place. When no
 * layout takes the line, show() floats one by geometry instead. The red mark is a second property
 * on the field, so all state lives in the widgets.
 */
#include "platform/ui/field_sentence.h"

#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>

namespace {
const char *const sentenceLabelProperty = "kivoFieldSentence";

QLabel *sentenceLabelOf(const QWidget *field)
{
    // A field without the property yields an empty QVariant, which converts to null here.
    return qobject_cast<QLabel *>(field->property(sentenceLabelProperty).value<QObject *>());
}

// Puts `label` right after `field` in whichever layout holds the field; true when it found one.
bool sentenceInsert(QLayout *layout, QWidget *field, QLabel *label)
{
    if (!layout) {
        return false;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        const int at = box->indexOf(field);
        if (at >= 0) {
            if (box->direction() == QBoxLayout::TopToBottom) {
                box->insertWidget(at + 1, label);
                return true;
            }
            // A row of fields: the sentence goes under the whole row.
            if (auto *outer = qobject_cast<QBoxLayout *>(box->parent());
                outer && outer->direction() == QBoxLayout::TopToBottom) {
                // The row is found by its position in the outer box: if it is item 2 there, the
                // sentence becomes item 3.
                for (int i = 0; i < outer->count(); ++i) {
                    if (outer->itemAt(i)->layout() == box) {
                        outer->insertWidget(i + 1, label);
                        return true;
                    }
                }
            }
            // Without a top-to-bottom box directly around the row, the sentence stays in the row,
            // next to the field.
            box->insertWidget(at + 1, label);
            return true;
        }
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(field, &row, &role);
        // The row is -1 when the form does not hold the field directly; the search then goes on
        // into nested layouts.
        if (row >= 0) {
            // A form skips a hidden row even when it should keep its room: the row holds a box
            // that is always shown, and the line hides inside it.
            auto *room = new QWidget(label->parentWidget());
            auto *column = new QVBoxLayout(room);
            column->setContentsMargins(0, 0, 0, 0);
            label->setParent(room);
            column->addWidget(label);
            form->insertRow(row + 1, QString(), room);
            // The label can be deleted alone, when its field goes; its box would otherwise stay
            // behind as an empty row.
            QObject::connect(label, &QObject::destroyed, room, &QObject::deleteLater);
            return true;
        }
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        const int at = grid->indexOf(field);
        if (at >= 0) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            // The line takes the cell under the field's last row: for a field at row 2 with a row
            // span of 1, that is row 3. When something is already there, this grid is passed over.
            if (!grid->itemAtPosition(row + rowSpan, column)) {
                grid->addWidget(label, row + rowSpan, column, 1, columnSpan);
                return true;
            }
        }
    }
    // Depth first through nested layouts. Widgets and spacers have no layout, so the null test at
    // the top answers for them.
    for (int i = 0; i < layout->count(); ++i) {
        if (sentenceInsert(layout->itemAt(i)->layout(), field, label)) {
            return true;
        }
    }
    return false;
}

void sentenceAdopt(QWidget *field, QLabel *label)
{
    field->setProperty(sentenceLabelProperty, QVariant::fromValue<QObject *>(label));
    // A field with a parent shares that parent with its line, so deleting the field alone would
    // leave the line standing.
    QObject::connect(field, &QObject::destroyed, label, &QObject::deleteLater);
}

void sentenceMark(QWidget *field, bool invalid)
{
    // An unset property reads as false, so clearing a field that was never marked costs no
    // restyling.
    if (field->property("kivoInvalid").toBool() == invalid) {
        return;
    }
    field->setProperty("kivoInvalid", invalid);
    // A style that looks at the property while polishing sees the new value only when the widget
    // is polished again.
    field->style()->unpolish(field);
    field->style()->polish(field);
}
} // namespace

QLabel *FieldSentence::reserve(QWidget *field, int lines)
{
    if (!field) {
        return nullptr;
    }
    if (QLabel *label = sentenceLabelOf(field)) {
        // A line grows but does not shrink: asked for 2, a line of 1 becomes 2; asked for 1, a
        // line of 2 stays. A plain label set by useLabel() is returned as it is.
        if (auto *line = qobject_cast<FieldSentenceLine *>(label); line && line->lines() < lines) {
            line->setLines(lines);
        }
        return label;
    }
    QWidget *holder = field->parentWidget() ? field->parentWidget() : field;
    if (!holder->layout()) {
        return nullptr;
    }
    auto *line = new FieldSentenceLine(holder, lines);
    line->setObjectName(field->objectName() + QStringLiteral("Sentence"));
    // Hidden until there is a sentence; its size policy still holds its room in the layout.
    line->hide();
    if (!sentenceInsert(holder->layout(), field, line)) {
        // The line is deleted before it is linked to the field, so the next call searches the
        // layouts afresh.
        delete line;
        return nullptr;
    }
    sentenceAdopt(field, line);
    return line;
}

void FieldSentence::show(QWidget *field, const QString &sentence)
{
    if (!field) {
        return;
    }
    if (sentence.isEmpty()) {
        clear(field);
        return;
    }
    QLabel *label = reserve(field);
    if (!label) {
        // No layout to join: the line floats just under the field.
        QWidget *holder = field->parentWidget() ? field->parentWidget() : field;
        auto *line = new FieldSentenceLine(holder, 2);
        line->setObjectName(field->objectName() + QStringLiteral("Sentence"));
        line->setGeometry(field->x(), field->geometry().bottom() + 2, std::max(field->width(), 240), line->height());
        line->raise();
        // Once linked, the floating line is what reserve() returns on the next call, so a second
        // one is not made.
        sentenceAdopt(field, line);
        label = line;
    }
    // The label may come from useLabel() and not have the error look yet.
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    label->setText(sentence);
    label->setToolTip(sentence);
    label->show();
    field->setAccessibleDescription(sentence);
    field->setToolTip(sentence);
    sentenceMark(field, true);
}

void FieldSentence::clear(QWidget *field)
{
    if (!field) {
        return;
    }
    // Without a linked label the field's own tooltip and description are left alone; with one,
    // both are emptied.
    if (QLabel *label = sentenceLabelOf(field)) {
        label->clear();
        label->setToolTip(QString());
        label->hide();
        field->setAccessibleDescription(QString());
        field->setToolTip(QString());
    }
    sentenceMark(field, false);
}

// Only stores the pointer. Unlike sentenceAdopt() it makes no connection, so the caller keeps
// ownership and the label has to stay alive while the field is used with these functions.
void FieldSentence::useLabel(QWidget *field, QLabel *label)
{
    if (field) {
        field->setProperty(sentenceLabelProperty, QVariant::fromValue<QObject *>(label));
    }
}

QString FieldSentence::of(const QWidget *field)
{
    const QLabel *label = field ? sentenceLabelOf(field) : nullptr;
    // isHidden() rather than isVisible(): a sentence set while the window is not yet on screen
    // still counts as shown.
    return label && !label->isHidden() ? label->text() : QString();
}

QLabel *FieldSentence::label(const QWidget *field)
{
    return field ? sentenceLabelOf(field) : nullptr;
}

void FieldSentence::clearOnEdit(QWidget *field)
{
    // A null field, or one whose parent has no layout, passes through here without effect; for a
    // null field the casts below all fail too, so nothing is connected.
    reserve(field);
    const QPointer<QWidget> guarded(field);
    auto clearIt = [guarded] { clear(guarded.data()); };
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        QObject::connect(line, &QLineEdit::textChanged, field, clearIt);
    } else if (auto *text = qobject_cast<QTextEdit *>(field)) {
        QObject::connect(text, &QTextEdit::textChanged, field, clearIt);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, field, clearIt);
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, field, clearIt);
        // Typing into an editable combo box changes its text without changing the index, so both
        // signals are needed.
        QObject::connect(combo, &QComboBox::editTextChanged, field, clearIt);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        // QAbstractSpinBox has no value signal common to its subclasses, so here the sentence
        // stays until editing ends, by Enter or loss of focus.
        QObject::connect(spin, &QAbstractSpinBox::editingFinished, field, clearIt);
    }
}
