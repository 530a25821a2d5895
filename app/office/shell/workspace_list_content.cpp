#include "office/shell/workspace_list_content.h"

#include "controls/pinned_column_table.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/numbers/office_number.h"
#include "entities/office/entity_list_bar.h"
#include "office/catalogue/catalog_filter_panel.h"
#include "office/catalogue/category_filter_panel.h"
#include "office/documents/document_delete_delegate.h"
#include "office/documents/document_delete_text.h"
#include "office/documents/document_filter_panel.h"
#include "office/finance/account/current_account_grid.h"
#include "office/finance/account/current_account_panel.h"
#include "office/finance/finance_pdf_delegate.h"
#include "office/finance/finance_row_rules.h"
#include "office/finance/search/document_search_panel.h"
#include "office/home/home_dashboard.h"
#include "office/shell/module_column_widths.h"
#include "office/shell/module_columns.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 40;
// Room around a header's text (padding and the sort mark) and a cell's (padding).
constexpr int kHeaderPadding = 20 + 18;
constexpr int kCellPadding = 20 + 6;
// Widths follow the first rows; a later row may show cut, with its whole text as a tip.
constexpr int kMeasuredRows = 300;

const char kPaperStyle[] = "background: white; border: 1px solid #b9dcd6; border-radius: 14px;";
} // namespace

WorkspaceListContent::WorkspaceListContent(WorkspaceScreenState *state, OfficeModule *module, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_index(state->selectedModule)
    , m_module(module)
{
    setObjectName(QStringLiteral("listContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    buildSearch();
    if (m_search) {
        column->addWidget(m_search);
    }
    if (m_index == WorkspaceModules::catalog) {
        m_catalogPanel = new CatalogFilterPanel(state, this);
        connect(m_catalogPanel, &CatalogFilterPanel::searchEdited, this, &WorkspaceListContent::searchEdited);
        connect(m_catalogPanel, &CatalogFilterPanel::searchRequested, this, [this] { Q_EMIT loadRequested(false); });
        connect(m_catalogPanel, &CatalogFilterPanel::categoryChosen, this, &WorkspaceListContent::categoryChosen);
        connect(m_catalogPanel, &CatalogFilterPanel::categoriesRefreshRequested, this,
                &WorkspaceListContent::categoriesRefreshRequested);
        connect(m_catalogPanel, &CatalogFilterPanel::newRequested, this, &WorkspaceListContent::newRecordRequested);
        column->addWidget(m_catalogPanel);
    } else if (m_index == WorkspaceModules::categories) {
        m_categoryPanel = new CategoryFilterPanel(this);
        connect(m_categoryPanel, &CategoryFilterPanel::newRequested, this, &WorkspaceListContent::newRecordRequested);
        column->addWidget(m_categoryPanel);
    } else if (m_index == WorkspaceModules::entities) {
        m_entityBar = new EntityListBar(this);
        connect(m_entityBar, &EntityListBar::newRequested, this, &WorkspaceListContent::newRecordRequested);
        column->addWidget(m_entityBar);
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("listProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    m_errorCard = new QFrame(this);
    m_errorCard->setObjectName(QStringLiteral("errorCard"));
    m_errorCard->setStyleSheet(QStringLiteral("#errorCard { background: #fdecee; border-radius: 12px; }"));
    auto *card = new QVBoxLayout(m_errorCard);
    m_errorText = new QLabel(m_errorCard);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    card->addWidget(m_errorText);
    auto *retry = new QPushButton(QStringLiteral("Tentar novamente"), m_errorCard);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, [this] { Q_EMIT loadRequested(false); });
    card->addWidget(retry, 0, Qt::AlignLeft);
    column->addWidget(m_errorCard);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("listMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #5f7480; padding: 40px;"));
    column->addWidget(m_message);

    if (m_index == WorkspaceModules::home) {
        m_homeScroll = new QScrollArea(this);
        m_homeScroll->setObjectName(QStringLiteral("homeScroll"));
        m_homeScroll->setWidgetResizable(true);
        m_homeScroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(m_homeScroll, 1);
    } else {
        buildTable();
        column->addWidget(m_tableBlock, 1);
    }
    // The open record's editor takes the list's place, above a bottom margin of 14.
    m_editorBox = new QWidget(this);
    m_editorBox->setObjectName(QStringLiteral("editorBox"));
    auto *editorColumn = new QVBoxLayout(m_editorBox);
    editorColumn->setContentsMargins(0, 0, 0, 14);
    m_editorBox->hide();
    column->addWidget(m_editorBox, 1);
    column->addStretch(0);
    refresh();
}

void WorkspaceListContent::setEditorHost(WorkspaceEditorHost *host)
{
    m_host = host;
    if (m_model && m_model->deleteColumn() >= 0) {
        m_model->setDeleteText(documentDeleteText(QStringLiteral("delete"), host->languageCode()));
    }
    refresh();
}

void WorkspaceListContent::syncEditor()
{
    const QString key = m_host ? m_host->editorKey() : QString();
    if (key == m_editorKey && (key.isEmpty() || m_editor)) {
        return;
    }
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    m_editorKey = key;
    if (!key.isEmpty()) {
        m_editor = m_host->buildEditor(m_editorBox);
        if (m_editor) {
            m_editorBox->layout()->addWidget(m_editor);
            m_editor->show();
        }
    }
}

void WorkspaceListContent::scrollToTop()
{
    QList<QScrollArea *> areas;
    if (m_editor) {
        areas = m_editor->findChildren<QScrollArea *>();
        if (auto *self = qobject_cast<QScrollArea *>(m_editor.data())) {
            areas.prepend(self);
        }
    }
    QScrollBar *bar = !areas.isEmpty() ? areas.constFirst()->verticalScrollBar()
                                       : (m_table ? m_table->verticalScrollBar() : nullptr);
    if (!bar || bar->value() == bar->minimum()) {
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->minimum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorkspaceListContent::buildSearch()
{
    // Modules whose own filter panels are not built yet show no search of their own.
    const int module = m_index;
    if (module == WorkspaceModules::documentSearch) {
        m_documentSearch = new DocumentSearchPanel(m_state, this);
        connect(m_documentSearch, &DocumentSearchPanel::searchRequested, this,
                &WorkspaceListContent::documentSearchRequested);
        m_search = m_documentSearch;
        return;
    }
    if (module == WorkspaceModules::documents) {
        m_documentFilters = new DocumentFilterPanel(m_state, this);
        connect(m_documentFilters, &DocumentFilterPanel::searchEdited, this, &WorkspaceListContent::searchEdited);
        m_search = m_documentFilters;
        return;
    }
    if (module == WorkspaceModules::currentAccount) {
        m_accountPanel = new CurrentAccountPanel(m_state, this);
        m_search = m_accountPanel;
        return;
    }
    if (module != WorkspaceModules::entities) {
        return;
    }
    m_search = new QFrame(this);
    m_search->setObjectName(QStringLiteral("searchBlock"));
    m_search->setStyleSheet(QStringLiteral("#searchBlock { %1 }").arg(QLatin1String(kPaperStyle)));
    auto *row = new QHBoxLayout(m_search);
    row->setContentsMargins(14, 10, 14, 10);
    m_searchField = new QLineEdit(m_search);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setMaxLength(150);
    m_searchField->setPlaceholderText(QStringLiteral("Pesquisar ") + WorkspaceModules::at(module).label.toLower());
    m_searchField->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    m_searchField->setText(m_state->searchText);
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state->searchText = text;
        Q_EMIT searchEdited();
    });
    row->addWidget(m_searchField, 1);
    auto *clear = new QToolButton(m_search);
    clear->setObjectName(QStringLiteral("clearSearchButton"));
    clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(QStringLiteral("Limpar pesquisa"));
    connect(clear, &QToolButton::clicked, this, [this] {
        m_state->searchTimer()->stop();
        m_state->searchText.clear();
        m_searchField->clear();
        Q_EMIT loadRequested(false);
    });
    row->addWidget(clear);
}

void WorkspaceListContent::buildTable()
{
    m_tableBlock = new QWidget(this);
    auto *block = new QVBoxLayout(m_tableBlock);
    block->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel(m_tableBlock);
    m_count->setObjectName(QStringLiteral("countLine"));
    m_count->setStyleSheet(QStringLiteral("color: #5f7480;"));
    block->addWidget(m_count);

    auto *frame = new QFrame(m_tableBlock);
    frame->setObjectName(QStringLiteral("tableFrame"));
    frame->setStyleSheet(QStringLiteral("#tableFrame { %1 }").arg(QLatin1String(kPaperStyle)));
    auto *inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    m_table = m_index == WorkspaceModules::documentSearch ? buildFinanceGrid(frame)
        : m_index == WorkspaceModules::currentAccount     ? buildAccountGrid(frame)
                                                           : new QTableView(frame);
    m_table->setObjectName(QStringLiteral("moduleTable"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setStyleSheet(QStringLiteral(
        "QTableView { alternate-background-color: white; background: #f4f6f7; }"
        "QHeaderView::section { background: #e3f2ef; color: #2f3e4e; font-weight: 800; padding: 11px 10px;"
        " border: none; }"
        "QTableView::item { padding: 0 10px; }"));
    QHeaderView *rows = m_table->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    m_table->viewport()->installEventFilter(this);
    inFrame->addWidget(m_table);
    block->addWidget(frame, 1);

    m_more = new QPushButton(QStringLiteral("Carregar mais"), m_tableBlock);
    m_more->setObjectName(QStringLiteral("loadMoreButton"));
    connect(m_more, &QPushButton::clicked, this, [this] { Q_EMIT loadRequested(true); });
    block->addWidget(m_more, 0, Qt::AlignHCenter);

    m_proxy = new ModuleRowSortModel(this);
    QList<TableColumn> columns = m_accountGrid ? CurrentAccountGrid::columns() : m_module->columns();
    if (m_pdf) {
        columns.append(TableColumn(QStringLiteral("PDF"), {QStringLiteral("Documento")}, 64));
    }
    m_model = new ModuleRowModel(*m_module, columns, this);
    m_proxy->setSourceModel(m_model);
    m_table->setModel(m_proxy);
    setModelColumns();
    if (auto *grid = qobject_cast<PinnedColumnTable *>(m_table)) {
        grid->setBandHeights(44, 56);
    }
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == m_model->deleteColumn()) {
            return;
        }
        m_proxy->cycleSort(section);
        QHeaderView *h = m_table->horizontalHeader();
        h->setSortIndicatorShown(m_proxy->sortColumn() >= 0);
        h->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
        refresh();
    });
    if (m_model->deleteColumn() >= 0) {
        WorkspaceScreenState *state = m_state;
        auto *remove = new DocumentDeleteDelegate([state] { return !state->documents.deleting; }, m_table);
        m_table->setItemDelegateForColumn(m_model->deleteColumn(), remove);
        connect(remove, &DocumentDeleteDelegate::clicked, this, [this](const QModelIndex &index) {
            const QModelIndex source = m_proxy->mapToSource(index);
            if (source.isValid()) {
                Q_EMIT deleteRequested(m_model->recordAt(source.row()));
            }
        });
    }
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if ((m_pdf && m_index != WorkspaceModules::documentSearch) || m_accountGrid) {
            return; // finance rows act only through their buttons; a found document opens
        }
        const QModelIndex source = m_proxy->mapToSource(index);
        if (source.isValid() && source.column() != m_model->deleteColumn()) {
            Q_EMIT rowActivated(m_model->recordAt(source.row()));
        }
    });
}

QTableView *WorkspaceListContent::buildFinanceGrid(QWidget *frame)
{
    auto *grid = new PinnedColumnTable(1, frame);
    QTableView *pinned = grid->pinnedView();
    WorkspaceScreenState *state = m_state;
    m_pdf = new FinancePdfDelegate(
        [this, state](const QModelIndex &index) {
            const QModelIndex source = m_proxy->mapToSource(index);
            if (!source.isValid()) {
                return FinancePdfState::unavailable;
            }
            const Row &row = m_model->recordAt(source.row());
            if (!financeDocumentCanPrint(row)) {
                return FinancePdfState::unavailable;
            }
            const bool busy = !state->printingDocument.isEmpty()
                && row.value(QStringLiteral("Documento")).trimmed() == state->printingDocument;
            return busy ? FinancePdfState::printing : FinancePdfState::printable;
        },
        pinned);
    pinned->setItemDelegate(m_pdf);
    pinned->setMouseTracking(true);
    connect(pinned, &QTableView::clicked, this, [this, state](const QModelIndex &index) {
        if (m_pdf->stateOf(index) != FinancePdfState::printable || !state->printingDocument.isEmpty()) {
            return;
        }
        Q_EMIT printRequested(m_model->recordAt(m_proxy->mapToSource(index).row()));
    });
    return grid;
}

QTableView *WorkspaceListContent::buildAccountGrid(QWidget *frame)
{
    WorkspaceScreenState *state = m_state;
    m_accountGrid = new CurrentAccountGrid(
        [this, state](const QModelIndex &index) {
            AccountActionCell cell;
            const QModelIndex source = m_proxy->mapToSource(index);
            if (!source.isValid()) {
                return cell;
            }
            cell.row = m_model->recordAt(source.row());
            cell.busy = !state->printingDocument.isEmpty()
                && cell.row.value(QStringLiteral("Documento")).trimmed() == state->printingDocument;
            cell.printOpen = state->printingDocument.isEmpty();
            return cell;
        },
        frame);
    AccountActionsDelegate *actions = m_accountGrid->actions();
    connect(actions, &AccountActionsDelegate::statusClicked, this, [this](const QModelIndex &index) {
        const QModelIndex source = m_proxy->mapToSource(index);
        if (source.isValid()) {
            Q_EMIT accountStatusRequested(m_model->recordAt(source.row()));
        }
    });
    connect(actions, &AccountActionsDelegate::printClicked, this, [this, state](const QModelIndex &index) {
        const QModelIndex source = m_proxy->mapToSource(index);
        if (source.isValid() && state->printingDocument.isEmpty()) {
            Q_EMIT printRequested(m_model->recordAt(source.row()));
        }
    });
    return m_accountGrid;
}

void WorkspaceListContent::setModelColumns()
{
    if (m_accountGrid) {
        // The current account's grid lays out its own columns.
        const QList<TableColumn> &columns = m_model->tableColumns();
        for (int i = 0; i < columns.size(); ++i) {
            m_table->horizontalHeader()->resizeSection(i, columns[i].pixelWidth());
            m_accountGrid->pinnedView()->horizontalHeader()->resizeSection(i, columns[i].pixelWidth());
        }
        m_accountGrid->fitColumns();
        return;
    }
    measureColumns();
    fitColumns();
}

void WorkspaceListContent::measureColumns()
{
    // The header and the loaded cells (the first few hundred), in the fonts and paddings they
    // are drawn with: widths follow what the list holds, not a guess.
    m_columnNeeds.clear();
    const QList<TableColumn> &columns = m_model->tableColumns();
    QFont headerFont = m_table->horizontalHeader()->font();
    headerFont.setWeight(QFont::ExtraBold);
    const QFontMetrics header(headerFont);
    const int rows = qMin(m_model->rowCount(), kMeasuredRows);
    // The delete buttons and the pinned PDF icons keep their own widths.
    const int measured = int(columns.size()) - (m_pdf ? 1 : 0);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        ColumnNeed need;
        if (c < columns.size()) {
            const TableColumn &column = columns[c];
            need.base = column.pixelWidth();
            need.flex = column.width ? 0 : column.flex;
        } else {
            need.base = 90;
        }
        if (c >= measured) {
            m_columnNeeds.append(need);
            continue;
        }
        need.content = header.horizontalAdvance(columns[c].label) + kHeaderPadding;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = m_model->index(r, c);
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics cell(font.isValid() ? font.value<QFont>() : m_table->font());
            need.content = qMax(need.content, cell.horizontalAdvance(index.data().toString()) + kCellPadding);
        }
        m_columnNeeds.append(need);
    }
}

void WorkspaceListContent::fitColumns()
{
    if (m_columnNeeds.size() != m_model->columnCount()) {
        return;
    }
    auto *grid = qobject_cast<PinnedColumnTable *>(m_table);
    // The pinned columns stand beside the viewport, inside the same frame.
    const int available = m_table->viewport()->width() + (grid ? grid->pinnedView()->width() : 0);
    const QList<int> widths = moduleColumnWidths(m_columnNeeds, available);
    for (int i = 0; i < widths.size(); ++i) {
        m_table->horizontalHeader()->resizeSection(i, widths[i]);
        if (grid) {
            grid->pinnedView()->horizontalHeader()->resizeSection(i, widths[i]);
        }
    }
}

bool WorkspaceListContent::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Resize && !m_accountGrid) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspaceListContent::syncRows()
{
    if (!m_model || m_shownRevision == m_state->rowsRevision) {
        return;
    }
    const int shown = m_model->rowCount();
    if (m_model->tableColumns().isEmpty() && !m_state->rows.isEmpty()) {
        // A module without its own column set: columns from the fields of the first row.
        auto *model = new ModuleRowModel(*m_module, plainColumns(m_state->rows.constFirst()), this);
        m_proxy->setSourceModel(model);
        delete m_model;
        m_model = model;
        setModelColumns();
        m_model->replaceAll(m_state->rows);
    } else if (m_state->appendedFrom >= 0 && m_state->appendedFrom == shown
               && m_state->rowsRevision == m_shownRevision + 1) {
        m_model->appendPage(m_state->rows.mid(shown));
    } else {
        m_model->replaceAll(m_state->rows);
    }
    m_shownRevision = m_state->rowsRevision;
    setModelColumns();
}

void WorkspaceListContent::syncDashboard()
{
    if (!m_homeScroll || m_shownRevision == m_state->rowsRevision) {
        return;
    }
    m_shownRevision = m_state->rowsRevision;
    m_dashboard = new HomeDashboard(m_state->rows);
    m_dashboard->layoutFor(m_homeScroll->viewport()->width() - 36);
    m_homeScroll->setWidget(m_dashboard); // deletes the previous one
}

std::optional<QString> WorkspaceListContent::message() const
{
    const WorkspaceScreenState &s = *m_state;
    const int module = m_index;
    const bool idleEmpty = !s.loading && !s.hasOpenEditor() && s.rows.isEmpty();
    if (module == WorkspaceModules::entities && !QuenzorService::hasMinimumEntitySearch(s.searchText)) {
        return QuenzorErrorText::entitySearchMinimumHint();
    }
    if (idleEmpty && module == WorkspaceModules::documentSearch && !s.documentSearched) {
        return QStringLiteral("Escolha os filtros e clique em Pesquisar.");
    }
    static const QList<int> withoutFilterHint{0, 2, 6, 7, 8, 9};
    if (idleEmpty && !withoutFilterHint.contains(module) && s.searchText.trimmed().isEmpty()) {
        return QStringLiteral("Indique um filtro para pesquisar.");
    }
    if (idleEmpty) {
        return module == WorkspaceModules::home ? QStringLiteral("Sem dados.")
                                                : QStringLiteral("Sem resultados para esta consulta.");
    }
    return std::nullopt;
}

QString WorkspaceListContent::shownMessage() const
{
    if (m_errorCard->isVisibleTo(this)) {
        return m_errorText->text();
    }
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

void WorkspaceListContent::refresh()
{
    const WorkspaceScreenState &s = *m_state;
    syncEditor();
    const bool editing = !m_editorKey.isEmpty();
    m_editorBox->setVisible(editing);
    if (m_documentSearch) {
        m_documentSearch->refresh();
    }
    if (m_documentFilters) {
        m_documentFilters->refresh();
    }
    if (m_pdf) {
        m_pdf->setSpinning(!s.printingDocument.isEmpty());
    }
    if (m_accountPanel) {
        m_accountPanel->refresh();
    }
    if (m_accountGrid) {
        m_accountGrid->actions()->setSpinning(!s.printingDocument.isEmpty());
    }
    if (m_search) {
        m_search->setVisible(!s.hasOpenEditor());
        if (m_searchField && m_searchField->text() != s.searchText) {
            m_searchField->setText(s.searchText);
        }
    }
    if (m_catalogPanel) {
        m_catalogPanel->setVisible(!s.hasOpenEditor());
        m_catalogPanel->refresh();
    }
    if (m_categoryPanel) {
        m_categoryPanel->setVisible(!s.hasOpenEditor());
    }
    if (m_entityBar) {
        m_entityBar->setVisible(!editing);
    }
    m_progress->setVisible(s.loading);
    const bool error = s.errorText.has_value();
    m_errorCard->setVisible(error);
    if (error) {
        m_errorText->setText(QuenzorErrorText::localize(*s.errorText));
    }
    const std::optional<QString> text = error || editing ? std::nullopt : message();
    m_message->setVisible(text.has_value());
    m_message->setText(text.value_or(QString()));
    const bool list = !error && !text && !editing;
    if (m_tableBlock) {
        syncRows();
        m_tableBlock->setVisible(list);
        m_count->setVisible(m_index != WorkspaceModules::entities);
        // A sort orders the loaded rows only, and the line says so.
        const auto whole = [](qsizetype n) { return OfficeNumber::format({false, QString::number(n), {}}, 0); };
        m_count->setText((m_proxy->sortColumn() >= 0 ? QStringLiteral("Ordenado: %1 de %2 carregados")
                                                     : QStringLiteral("%1 de %2 resultados"))
                             .arg(whole(s.rows.size()), whole(s.totalCount)));
        m_more->setVisible(s.rows.size() < s.totalCount);
        m_more->setEnabled(!s.loading);
        if (m_model->deleteColumn() >= 0) {
            m_table->viewport()->update(); // the delete buttons follow the running delete
        }
    }
    if (m_homeScroll) {
        syncDashboard();
        m_homeScroll->setVisible(list);
    }
}

void WorkspaceListContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_dashboard && m_homeScroll) {
        m_dashboard->layoutFor(m_homeScroll->viewport()->width() - 36);
    }
}
