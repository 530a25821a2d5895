/*
 * Ties one document field to a list of codes and labels, shown as a clipped label when read-only
 * and as a value list when editable. The constructor builds one of the two, so exactly one of
 * m_box and m_list is set and the other methods branch on that. Signals from the state lead to
 * refresh, which reads the field and the list again; a choice travels the other way, through
 * choose into editField.
 */
#include "office/documents/editor/document_lookup_input.h"

#include "controls/fit_width.h"
#include "controls/jq_value_list.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <climits>

namespace {
constexpr int kLookupInputReserve = 190;

QString lookupNoDescription()
{
    return QStringLiteral("Sem descrição");
}
} // namespace

DocumentLookupInput::DocumentLookupInput(DocumentFormDialogState *state, DocumentLookupSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("lookup_") + m_spec.field);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (m_spec.readOnly) {
        auto *caption = new QLabel(m_spec.label, this);
        caption->setTextFormat(Qt::PlainText);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        column->addWidget(caption);
        m_box = new QLabel(this);
        m_box->setObjectName(QStringLiteral("value_") + m_spec.field);
        m_box->setTextFormat(Qt::PlainText);
        m_box->setFrameShape(QFrame::StyledPanel);
        m_box->setMargin(KivoStyle::spaceXs);
        // With the ignored horizontal policy, this lets the layout size the box without regard to
        // its text, so a long label cannot widen the form.
        m_box->setMinimumWidth(1);
        m_box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addWidget(m_box);
    } else {
        JqFieldDecoration decoration;
        decoration.labelText = m_spec.label;
        decoration.dense = true;
        JqValueList::Options options;
        options.searchable = false;
        // Created with no items and no value; the refresh at the end of the constructor fills it.
        m_list = new JqValueList(
            decoration, QVariant(), {}, [this](const QVariant &value) { choose(value); }, options, this);
        m_list->setObjectName(QStringLiteral("list_") + m_spec.field);
        column->addWidget(m_list);
        connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentLookupInput::refresh);
    }
    connect(state, &DocumentFormDialogState::lookupsChanged, this, &DocumentLookupInput::refresh);
    connect(state, &DocumentFormDialogState::addressesChanged, this, &DocumentLookupInput::refresh);
    connect(state, &DocumentFormDialogState::fieldChanged, this, [this](const QString &name) {
        if (name == m_spec.field) {
            refresh();
        }
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

QList<LookupValue> DocumentLookupInput::offered() const
{
    if (!m_state) {
        return {};
    }
    const QList<LookupValue> list = m_spec.values ? m_spec.values() : QList<LookupValue>{};
    // The flag counts only for an editable input: a read-only one still goes through withCurrent.
    if (m_spec.offerListUnchanged && !m_spec.readOnly) {
        return list;
    }
    return DocumentFormDialogState::withCurrent(list, m_state->field(m_spec.field).trimmed());
}

QString DocumentLookupInput::shownText() const
{
    // The tooltip holds the whole label, while the text in the box may be cut.
    return m_box ? m_box->toolTip() : m_list->displayedText();
}

void DocumentLookupInput::refresh()
{
    if (!m_state) {
        return;
    }
    const QString current = m_state->field(m_spec.field).trimmed();
    const QList<LookupValue> items = offered();
    if (m_box) {
        QString label = lookupNoDescription();
        for (const LookupValue &item : items) {
            // Codes are compared trimmed and without case, so "pt " in the field fits an item
            // "PT". An empty field matches no item and keeps the fallback text, even if the list
            // has an item with an empty code.
            if (item.code.trimmed().toLower() == current.toLower() && !current.isEmpty()) {
                label = item.label;
                break;
            }
        }
        // One line, cut with an ellipsis; the whole text stays in the tooltip.
        m_box->setToolTip(label);
        // With a width of 200, a frame of 1 and a margin of 4, the room is 200 - 2 * 5 - 4 = 186.
        // The floor of 40 covers a box not yet laid out.
        const int room = qMax(40, m_box->width() - 2 * (m_box->frameWidth() + m_box->margin()) - 4);
        m_box->setText(m_box->fontMetrics().elidedText(label, Qt::ElideRight, room));
        return;
    }
    QList<JqValueListItem> listItems;
    for (const LookupValue &item : items) {
        listItems.append({QVariant(item.code), item.label});
    }
    m_list->setItems(listItems);
    // An invalid QVariant stands for no choice; with emptyCodeIsItem the empty string is passed
    // instead, so that the "none" item can be the current one.
    m_list->setInitialValue(current.isEmpty() && !m_spec.emptyCodeIsItem ? QVariant() : QVariant(current));
    m_list->setEnabled(!m_state->busy());
}

void DocumentLookupInput::choose(const QVariant &value)
{
    if (!m_state) {
        return;
    }
    // The field is edited before onChangedExtra runs, so the extra step finds the new value in the
    // state. An invalid value clears the field.
    m_state->editField(m_spec.field, value.isValid() ? value.toString() : QString());
    if (m_spec.onChangedExtra) {
        m_spec.onChangedExtra();
    }
}

void DocumentLookupInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the clipped label depends on the width.
    if (m_box) {
        refresh();
    }
}

void DocumentLookupInput::fitTo(int screenWidth)
{
    if (m_spec.width > 0) {
        setFixedWidth(jqFitWidth(screenWidth, m_spec.width, kLookupInputReserve));
    } else {
        setMinimumWidth(120);
        setMaximumWidth(jqFitWidth(screenWidth, INT_MAX / 2, kLookupInputReserve));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    refresh();
}
