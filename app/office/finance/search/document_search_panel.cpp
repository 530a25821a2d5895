/*
 * Builds the filter fields of the document search and keeps them in step with the values they
 * edit. Edits go into the module's filters or, for the number, into the screen state's search
 * text; refresh carries changes the other way, such as value lists that have arrived. The panel
 * runs no search itself: the button and the Enter key emit searchRequested. It owns neither the
 * state nor the filters, and both must outlive it.
 */
#include "office/finance/search/document_search_panel.h"

#include "controls/jq_value_list.h"
#include "controls/lookup_value.h"
#include "controls/search_date_field.h"
#include "office/finance/search/document_search_filters.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// "<Todas>" or "<Todos>" with the value "%", then the items by label.
QList<JqValueListItem> withAll(const QString &all, const QList<LookupValue> &values)
{
    // "%" is also what documentSearchFields sends for a blank filter, so choosing this item lifts
    // the restriction.
    QList<JqValueListItem> items{{QStringLiteral("%"), all}};
    for (const LookupValue &value : values) {
        items.append({value.code, value.label});
    }
    return items;
}

// A cleared choice, invalid or empty, is stored as "%", the code of the first item made by
// withAll.
QString chosenOrAll(const QVariant &value)
{
    const QString text = value.isValid() ? value.toString() : QString();
    return text.isEmpty() ? QStringLiteral("%") : text;
}

QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(label, box);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    column->addWidget(caption);
    // Adding the field to this layout makes box its parent, whatever parent it was created with.
    column->addWidget(field);
    return box;
}
} // namespace

// The filters outlast a panel, so the fields start from the stored values and a panel made anew
// shows the earlier choices.
DocumentSearchPanel::DocumentSearchPanel(WorkspaceScreenState *state, DocumentSearchFilters *filters, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("documentSearchPanel"));
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    // The white paper of the other filter blocks of the workspace.
    setStyleSheet(QStringLiteral("#documentSearchPanel { background: white; border: 1px solid #b9dcd6;"
                                 " border-radius: 14px; }"));
    // Two lines of fields, so that the panel fits a window of 1280 px.
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(14, 10, 14, 10);
    lines->setSpacing(KivoStyle::spaceM);
    auto *row = new QHBoxLayout;
    row->setSpacing(KivoStyle::spaceM);
    lines->addLayout(row);
    DocumentSearchFilters &f = *filters;

    // The field gets the address of the filter's own string, not a copy, so the filters must stay
    // in place while the panel lives.
    m_start = new SearchDateField(&f.startDate, QStringLiteral("Data inicial"), this);
    m_start->setObjectName(QStringLiteral("searchStartDate"));
    m_start->setFixedWidth(160);
    row->addWidget(labelled(QStringLiteral("Data inicial"), m_start, this));
    m_end = new SearchDateField(&f.endDate, QStringLiteral("Data final"), this);
    m_end->setObjectName(QStringLiteral("searchEndDate"));
    m_end->setFixedWidth(160);
    row->addWidget(labelled(QStringLiteral("Data final"), m_end, this));

    JqFieldDecoration currency{QStringLiteral("Moeda"), {}, {}, {}, true};
    m_currency = new JqValueList(currency, f.currency, withAll(QStringLiteral("<Todas>"), f.currencies),
                                 [filters](const QVariant &value) { filters->currency = chosenOrAll(value); },
                                 this);
    m_currency->setObjectName(QStringLiteral("searchCurrency"));
    m_currency->setFixedWidth(200);
    row->addWidget(m_currency, 0, Qt::AlignBottom);
    JqFieldDecoration customer{QStringLiteral("Cliente"), {}, {}, {}, true};
    m_customer = new JqValueList(customer, f.entity, withAll(QStringLiteral("<Todos>"), f.entities),
                                 [filters](const QVariant &value) { filters->entity = chosenOrAll(value); },
                                 this);
    m_customer->setObjectName(QStringLiteral("searchCustomer"));
    m_customer->setFixedWidth(300);
    row->addWidget(m_customer, 0, Qt::AlignBottom);
    row->addStretch(1);
    // The pointer moves on to the second line of fields; the first layout already belongs to
    // lines.
    row = new QHBoxLayout;
    row->setSpacing(KivoStyle::spaceM);
    lines->addLayout(row);
    JqFieldDecoration type{QStringLiteral("Tipo de documento"), {}, {}, {}, true};
    m_type = new JqValueList(type, f.documentType, withAll(QStringLiteral("<Todos>"), f.types),
                             [filters](const QVariant &value) { filters->documentType = chosenOrAll(value); },
                             this);
    m_type->setObjectName(QStringLiteral("searchDocumentType"));
    m_type->setFixedWidth(260);
    row->addWidget(m_type, 0, Qt::AlignBottom);

    // The number is kept in the screen state, not in the filters; the module's searchFields brings
    // the two together.
    m_number = new QLineEdit(state->searchText, this);
    m_number->setObjectName(QStringLiteral("searchNumber"));
    m_number->setMaxLength(20);
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    m_number->setPlaceholderText(QStringLiteral("Número documento"));
    m_number->setFixedWidth(190);
    // textEdited reports the user's typing only, so the setText in refresh does not write back
    // through here.
    connect(m_number, &QLineEdit::textEdited, this, [state](const QString &text) { state->searchText = text; });
    connect(m_number, &QLineEdit::returnPressed, this, &DocumentSearchPanel::searchRequested);
    row->addWidget(labelled(QStringLiteral("Número documento"), m_number, this));

    m_search = new QPushButton(QStringLiteral("Pesquisar"), this);
    m_search->setObjectName(QStringLiteral("documentSearchButton"));
    KivoStyle::setKind(m_search, KivoStyle::Kind::filledButton);
    connect(m_search, &QPushButton::clicked, this, &DocumentSearchPanel::searchRequested);
    row->addWidget(m_search, 0, Qt::AlignBottom);
    m_spinner = new BusySpinner(18, KivoStyle::primary(), this);
    m_spinner->setObjectName(QStringLiteral("documentSearchPreparing"));
    row->addWidget(m_spinner, 0, Qt::AlignBottom);
    row->addStretch(1);
    // Must come last, because refresh uses all the widgets created above.
    refresh();
}

void DocumentSearchPanel::refresh()
{
    const DocumentSearchFilters &f = *m_filters;
    // A search may rewrite the dates: 2024-06-30 to 2024-01-01 comes back exchanged, and both
    // fields change. A text that already matches is left alone, so typing is not disturbed.
    if (m_start->editor()->text() != f.startDate) {
        m_start->editor()->setText(f.startDate);
    }
    if (m_end->editor()->text() != f.endDate) {
        m_end->editor()->setText(f.endDate);
    }
    // The items go in before the value, so the choice is applied to the list now offered. prepare
    // may have changed the currency too, when its code was not in the new list.
    m_currency->setItems(withAll(QStringLiteral("<Todas>"), f.currencies));
    m_currency->setInitialValue(f.currency);
    m_customer->setItems(withAll(QStringLiteral("<Todos>"), f.entities));
    m_customer->setInitialValue(f.entity);
    m_type->setItems(withAll(QStringLiteral("<Todos>"), f.types));
    m_type->setInitialValue(f.documentType);
    if (m_number->text() != m_state->searchText) {
        m_number->setText(m_state->searchText);
    }
    // Loading results disables the button, while reading the value lists only shows the spinner,
    // so a search can start before the lists arrive.
    m_search->setEnabled(!m_state->loading);
    m_spinner->setVisible(f.preparing);
}
