/*
 * Shows the filters of the documents list and reports what the user does with them. Data goes one
 * way: refresh() copies WorkspaceScreenState and DocumentFilters into the widgets, while choices
 * and clicks leave as signals. The exception is the search text, which is written to the state
 * before its signal. Whoever handles a signal changes the filters and must call refresh() for the
 * panel to show it.
 */
#include "office/documents/document_filter_panel.h"

#include "controls/jq_value_list.h"
#include "controls/lookup_value.h"
#include "office/documents/document_module_rules.h"
#include "office/documents/document_filters.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {
// In Qt's default icon-only style the text appears when the theme has no such icon, which is why
// `fallback` is a single character. The tip doubles as the accessible name, since an icon tells a
// screen reader nothing.
QToolButton *documentFilterTool(const QString &name, const QString &icon, const QString &fallback, const QString &tip,
                                QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setText(fallback);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    KivoStyle::setKind(button, KivoStyle::Kind::iconButton);
    return button;
}

// A value list with its spinner or refresh button at its end, as one item of the wrap.
QWidget *documentFilterGroup(QWidget *list, BusySpinner *spinner, QToolButton *refresh, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    list->setParent(group);
    spinner->setParent(group);
    refresh->setParent(group);
    // DocumentFilterPanel::refresh() shows either the spinner or the button, so the end of the row
    // holds one of them at a time.
    row->addWidget(list, 0, Qt::AlignVCenter);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    return group;
}

// Replaces the items only when a value, a label or the order differs, so a refresh with unchanged
// data leaves the control alone. The same codes with one renamed label count as a change.
void setDocumentFilterItems(JqValueList *list, const QList<LookupValue> &values)
{
    QList<JqValueListItem> items;
    for (const LookupValue &item : values) {
        items.append(JqValueListItem{item.code, item.label});
    }
    const QList<JqValueListItem> shown = list->items();
    // The sizes are compared first because std::equal reads as many elements from `shown` as
    // `items` has and would run past the end of a shorter list.
    const bool same = items.size() == shown.size()
        && std::equal(items.cbegin(), items.cend(), shown.cbegin(), [](const JqValueListItem &a, const JqValueListItem &b) {
                          return a.value == b.value && a.label == b.label;
                      });
    if (!same) {
        list->setItems(items);
    }
}

// Gives the value to select in the type list. The "all" filter passes as it stands; any other is
// reduced to its code, which counts only if a loaded type has it. Until the types arrive, a filter
// on one type therefore gives an invalid QVariant, and the refresh() after loading selects it.
QVariant chosenTypeValue(const DocumentFilters &f)
{
    const QString filter = f.typeFilter.trimmed();
    if (filter == DocumentModuleRules::all()) {
        return filter;
    }
    const QString code = DocumentModuleRules::documentTypeCode(filter);
    const bool listed = std::any_of(f.types.cbegin(), f.types.cend(), [&code](const LookupValue &item) { return item.code == code; });
    return listed ? QVariant(code) : QVariant();
}
} // namespace

// Both pointers are kept and read again on each refresh(), so the state and the filters must
// outlive the panel.
DocumentFilterPanel::DocumentFilterPanel(WorkspaceScreenState *state, DocumentFilters *filters, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("documentFilterPanel"));
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    KivoStyle::apply(this);
    auto *wrap = new FlowLayout(12, 12, FlowLayout::Placement::centre, this);
    wrap->setContentsMargins(14, 14, 14, 14);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setMaxLength(150);
    m_search->setFixedWidth(230);
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    m_search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    m_search->setText(state->searchText);
    // textEdited is raised by the user's typing and not by setText(), so refresh() can write the
    // field without setting off another search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Stored before the signal, so a listener already finds the new text in the state.
        m_state->searchText = text;
        Q_EMIT searchEdited();
    });
    wrap->addWidget(m_search);

    JqFieldDecoration customer;
    // Read once, here: the labels and tips keep their customer or supplier wording for the life of
    // the panel, as refresh() does not touch them.
    const bool suppliers = state->supplierSide;
    customer.labelText = suppliers ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
    customer.prefixIcon = QIcon::fromTheme(QStringLiteral("system-users"));
    customer.dense = true;
    m_entities = new JqValueList(customer, QVariant(), {}, {}, this);
    m_entities->setObjectName(QStringLiteral("documentEntityFilter"));
    m_entities->setFixedWidth(430);
    m_entitiesSpinner = new BusySpinner(20, KivoStyle::primary(), this);
    m_entitiesSpinner->setObjectName(QStringLiteral("documentEntitiesLoading"));
    m_refreshEntities = documentFilterTool(QStringLiteral("refreshDocumentEntitiesButton"),
                                           QStringLiteral("view-refresh"), QStringLiteral("↻"),
                                           suppliers ? QStringLiteral("Atualizar fornecedores")
                                                     : QStringLiteral("Atualizar clientes"),
                                           this);
    connect(m_refreshEntities, &QToolButton::clicked, this, &DocumentFilterPanel::entitiesRefreshRequested);
    wrap->addWidget(documentFilterGroup(m_entities, m_entitiesSpinner, m_refreshEntities, this));

    auto *otherBox = new QWidget(this);
    otherBox->setFixedWidth(44);
    auto *otherRow = new QHBoxLayout(otherBox);
    otherRow->setContentsMargins(0, 0, 0, 0);
    m_other = documentFilterTool(QStringLiteral("otherDocumentEntityButton"), QStringLiteral("edit-find"),
                                 QStringLiteral("…"),
                                 suppliers ? QStringLiteral("Pesquisar outro fornecedor") : QStringLiteral("Pesquisar outro cliente"),
                                 otherBox);
    otherRow->addWidget(m_other, 0, Qt::AlignCenter);
    connect(m_other, &QToolButton::clicked, this, &DocumentFilterPanel::otherEntityRequested);
    wrap->addWidget(otherBox);

    m_clear = documentFilterTool(QStringLiteral("clearDocumentEntityButton"), QStringLiteral("window-close"),
                                 QStringLiteral("✕"),
                                 suppliers ? QStringLiteral("Limpar fornecedor") : QStringLiteral("Limpar cliente"), this);
    // Nothing is cleared here. The button disappears when entityCode has been emptied and
    // refresh() runs.
    connect(m_clear, &QToolButton::clicked, this, &DocumentFilterPanel::entityCleared);
    wrap->addWidget(m_clear);

    JqFieldDecoration type;
    type.labelText = QStringLiteral("Tipo de documento");
    type.dense = true;
    m_types = new JqValueList(type, QVariant(), {}, {}, this);
    m_types->setObjectName(QStringLiteral("documentTypeFilter"));
    m_types->setFixedWidth(240);
    m_typesSpinner = new BusySpinner(20, KivoStyle::primary(), this);
    m_typesSpinner->setObjectName(QStringLiteral("documentTypesLoading"));
    m_refreshTypes = documentFilterTool(QStringLiteral("refreshDocumentTypesButton"), QStringLiteral("view-refresh"),
                                        QStringLiteral("↻"), QStringLiteral("Atualizar tipos de documento"), this);
    connect(m_refreshTypes, &QToolButton::clicked, this, &DocumentFilterPanel::typesRefreshRequested);
    wrap->addWidget(documentFilterGroup(m_types, m_typesSpinner, m_refreshTypes, this));

    m_new = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("NOVO"), this);
    m_new->setObjectName(QStringLiteral("newDocumentButton"));
    m_new->setFixedSize(110, 36);
    KivoStyle::setKind(m_new, KivoStyle::Kind::filledButton);
    connect(m_new, &QPushButton::clicked, this, &DocumentFilterPanel::newRequested);
    wrap->addWidget(m_new);
    // Reaches only items already in the layout, so it has to follow the last addWidget().
    for (int i = 0; i < wrap->count(); ++i) {
        wrap->itemAt(i)->setAlignment(Qt::AlignVCenter); // a run's fields centred on one line
    }
    // Comes last because it uses the widgets built above; it also fills the lists, created empty,
    // and picks spinner or button for each.
    refresh();
}

void DocumentFilterPanel::refresh()
{
    const WorkspaceScreenState &s = *m_state;
    const DocumentFilters &f = *m_filters;
    // setText() moves the cursor to the end, so the field is written only when the text was
    // changed elsewhere. During typing the handler has already made the two equal.
    if (m_search->text() != s.searchText) {
        m_search->setText(s.searchText);
    }
    // Two customers of the same name are told apart by the code and tax id beside it.
    QList<LookupValue> customers;
    for (const LookupValue &item : f.entities) {
        customers.append(LookupValue{item.code, entityLabel(item.label, item.code, item.taxId)});
    }
    setDocumentFilterItems(m_entities, customers);
    const QString chosen = f.entityCode.trimmed();
    // A blank code is passed as an invalid QVariant, meaning no choice, and not as an empty string
    // that would be taken for a value.
    m_entities->setInitialValue(chosen.isEmpty() ? QVariant() : QVariant(chosen));
    // Without a callback the field is disabled: no choice while its list loads.
    if (f.loadingEntities) {
        m_entities->setOnChanged({});
    } else {
        // The value is the entity's code, because setDocumentFilterItems() puts the code in each
        // item's value; the longer label is for display only.
        m_entities->setOnChanged([this](const QVariant &value) { Q_EMIT entityChosen(value.toString()); });
    }
    // Spinner and button swap on one flag, so another reload cannot be asked for here while one is
    // running.
    m_entitiesSpinner->setVisible(f.loadingEntities);
    m_refreshEntities->setVisible(!f.loadingEntities);
    m_clear->setVisible(!chosen.isEmpty());

    setDocumentFilterItems(m_types, f.types);
    m_types->setInitialValue(chosenTypeValue(f));
    if (f.loadingTypes) {
        m_types->setOnChanged({});
    } else {
        // An invalid value, meaning no type, goes out as an empty string.
        m_types->setOnChanged([this](const QVariant &value) { Q_EMIT typeChosen(value.isValid() ? value.toString() : QString()); });
    }
    m_typesSpinner->setVisible(f.loadingTypes);
    m_refreshTypes->setVisible(!f.loadingTypes);
}
