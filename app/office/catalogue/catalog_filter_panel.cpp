/*
 * Lays out the catalogue's search row and links it to a state and a filters object that it points
 * to but does not own, so both must outlive it. Typed text is written straight into the state,
 * whereas category choices and button clicks only leave as signals for the owner to act on.
 * refresh() carries data the other way, from those objects into the widgets; nothing here watches
 * them, so it has to be called after they change.
 */
#include "office/catalogue/catalog_filter_panel.h"

#include "controls/jq_value_list.h"
#include "office/catalogue/catalog_filters.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// The first item: no category, the whole catalogue.
const QString kAllCategories = QStringLiteral("Todas as categorias");

// Three outcomes: a blank filter gives the empty string, which is the value of the "all
// categories" item; a listed code gives that code, so " A1 " matches "A1" after trimming; an
// unlisted code gives an invalid QVariant, so it is not passed off as the whole catalogue.
QVariant chosenValue(const CatalogFilters &filters)
{
    const QString filter = filters.category.trimmed();
    if (filter.isEmpty()) {
        return QString();
    }
    for (const LookupValue &item : filters.categories) {
        if (item.code == filter) {
            return filter;
        }
    }
    return QVariant();
}
} // namespace

CatalogFilterPanel::CatalogFilterPanel(WorkspaceScreenState *state, CatalogFilters *filters, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("catalogFilterPanel"));
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    KivoStyle::apply(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addStretch();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setMaxLength(150);
    // 360 wide when there is room; narrower in a small window rather than under its neighbours.
    m_search->setMinimumWidth(200);
    m_search->setMaximumWidth(360);
    m_search->setSizePolicy(QSizePolicy::Expanding, m_search->sizePolicy().verticalPolicy());
    m_search->setPlaceholderText(QStringLiteral("Pesquisar catálogo"));
    m_search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    m_search->setText(state->searchText);
    // textEdited fires for the user's edits only. With textChanged, the setText() in refresh()
    // would also write to the state and emit searchEdited().
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state->searchText = text;
        Q_EMIT searchEdited();
    });
    row->addWidget(m_search, 0, Qt::AlignVCenter);

    JqFieldDecoration decoration;
    decoration.labelText = QStringLiteral("Categoria");
    decoration.prefixIcon = QIcon::fromTheme(QStringLiteral("folder"));
    decoration.dense = true;
    // Created without items or callback; the refresh() at the end of the constructor supplies
    // both.
    m_categories = new JqValueList(decoration, QVariant(), {}, {}, this);
    m_categories->setObjectName(QStringLiteral("categoryFilter"));
    m_categories->setFixedWidth(300);
    row->addWidget(m_categories, 0, Qt::AlignVCenter);

    m_spinner = new BusySpinner(20, KivoStyle::primary(), this);
    m_spinner->setObjectName(QStringLiteral("categoriesLoading"));
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshCategoriesButton"));
    m_refresh->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    // Shown only when the theme has no such icon, as a tool button falls back to its text. The
    // accessible name below gives assistive technology words instead of this symbol.
    m_refresh->setText(QStringLiteral("↻"));
    m_refresh->setToolTip(QStringLiteral("Atualizar categorias"));
    m_refresh->setAccessibleName(QStringLiteral("Atualizar categorias"));
    connect(m_refresh, &QToolButton::clicked, this, &CatalogFilterPanel::categoriesRefreshRequested);
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);

    auto *search = new QPushButton(QStringLiteral("Pesquisar"), this);
    search->setObjectName(QStringLiteral("catalogSearchButton"));
    search->setFixedHeight(36);
    KivoStyle::setKind(search, KivoStyle::Kind::filledButton);
    connect(search, &QPushButton::clicked, this, &CatalogFilterPanel::searchRequested);
    row->addWidget(search, 0, Qt::AlignVCenter);

    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("NOVO"), this);
    add->setObjectName(QStringLiteral("newRecordButton"));
    add->setFixedHeight(36);
    KivoStyle::setKind(add, KivoStyle::Kind::outlinedButton);
    connect(add, &QPushButton::clicked, this, &CatalogFilterPanel::newRequested);
    row->addWidget(add, 0, Qt::AlignVCenter);
    row->addStretch();
    // Comes last because it uses the search field, list, spinner and refresh button, which must
    // all exist.
    refresh();
}

void CatalogFilterPanel::refresh()
{
    const WorkspaceScreenState &s = *m_state;
    // Setting the text moves the cursor to the end and clears the undo history, so it is skipped
    // when the field already matches, as it does while the user types.
    if (m_search->text() != s.searchText) {
        m_search->setText(s.searchText);
    }
    // The empty value pairs with what chosenValue() returns for a blank filter; the two must stay
    // the same.
    QList<JqValueListItem> items{JqValueListItem{QString(), kAllCategories}};
    for (const LookupValue &item : m_filters->categories) {
        // The code beside the label tells apart two categories of the same name.
        items.append(JqValueListItem{item.code, item.label + QStringLiteral(" · ") + item.code});
    }
    // The sizes are compared first because this form of std::equal reads as many items from the
    // second list as the first one has, and would run past a shorter one. The list is replaced
    // only when a value or label differs, so a refresh that changes no category leaves its items
    // alone.
    if (items.size() != m_categories->items().size()
        || !std::equal(items.cbegin(), items.cend(), m_categories->items().cbegin(),
                       [](const JqValueListItem &a, const JqValueListItem &b) {
                           return a.value == b.value && a.label == b.label;
                       })) {
        m_categories->setItems(items);
    }
    // Follows setItems(), so that the value refers to the items just installed.
    m_categories->setInitialValue(chosenValue(*m_filters));
    const bool loading = m_filters->loadingCategories;
    // No choice while the categories load: without a callback the field is disabled.
    if (loading) {
        m_categories->setOnChanged({});
    } else {
        // Choosing "Todas as categorias" emits an empty string, which listeners must take as no
        // category.
        m_categories->setOnChanged([this](const QVariant &value) { Q_EMIT categoryChosen(value.toString()); });
    }
    // The spinner and the refresh button take turns: one is visible exactly when the other is
    // hidden, so a second reload cannot be clicked while the panel shows one running.
    m_spinner->setVisible(loading);
    m_refresh->setVisible(!loading);
}
