/*
 * Draws a list module's screen from the shared WorkspaceScreenState and reports the user's clicks
 * and typing as signals. refresh() carries the state into the widgets: it settles the open editor
 * first, then chooses between editor, error card, message and list, and brings the table's rows up
 * to date. Rows pass from the state to ModuleRowModel, through ModuleRowSortModel, to the table,
 * so an index from the view has to be mapped back before a record is read. Column widths are
 * measured when the rows change and only fitted again when the viewport is resized.
 */
#include "office/shell/workspace_list_content.h"

#include "controls/pinned_column_table.h"
#include "core/errors/office_failure_text.h"
#include "core/numbers/office_number.h"
#include "office/shell/module_column_widths.h"
#include "office/shell/module_columns.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/office_list_table.h"
#include "office/shell/office_module.h"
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
// The 20 is the 10 px on the left and right that buildTable()'s style sheet gives each item; a
// change there has to be made here too.
constexpr int kCellPadding = 20 + 6;
// Widths follow the first rows; a later row may show cut, with its whole text as a tip.
constexpr int kMeasuredRows = 300;

const char kPaperStyle[] = "background: white; border: 1px solid #b9dcd6; border-radius: 14px;";
} // namespace

WorkspaceListContent::WorkspaceListContent(WorkspaceScreenState *state, OfficeModule *module, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_module(module)
{
    setObjectName(QStringLiteral("listContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Leaves m_search and m_searchField null when the module has no search field, so later code
    // tests them before use.
    buildSearch();
    if (m_search) {
        column->addWidget(m_search);
    }
    m_filters = m_module->filters(this);
    if (m_filters) {
        column->addWidget(m_filters);
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("listProgress"));
    // An equal minimum and maximum turn the bar into a busy indicator, since a load reports no
    // degree of progress.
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

    // A module's own body replaces the table altogether: m_tableBlock, m_table, m_model and
    // m_proxy then stay null, and refresh() tests m_tableBlock before it touches the other three.
    m_body = m_module->body(this);
    if (m_body) {
        column->addWidget(m_body, 1);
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
    // No host is set yet, so this pass shows the state without an editor; setEditorHost()
    // refreshes again once there is one.
    refresh();
}

// Defined here because m_ownTable's unique_ptr needs the complete OfficeListTable to delete it,
// and the header only declares that class.
WorkspaceListContent::~WorkspaceListContent() = default;

void WorkspaceListContent::setEditorHost(WorkspaceEditorHost *host)
{
    m_host = host;
    refresh();
}

// Needs the table, so it must not be called for a module that shows its own body.
std::optional<Row> WorkspaceListContent::rowAt(const QModelIndex &index) const
{
    // View rows follow the sort, model rows the load order: when the third loaded record is sorted
    // to the top, view row 0 maps to source row 2.
    const QModelIndex source = m_proxy->mapToSource(index);
    if (!source.isValid()) {
        return std::nullopt;
    }
    return m_model->recordAt(source.row());
}

// Keeps one editor for the key the host reports; an empty key means that no record is open. Going
// from key A to B drops A's editor and builds B's, while an unchanged key with a live editor
// changes nothing, so a refresh doesn't throw away what is being edited. If the key is unchanged
// but the editor is gone or was not built, the next refresh tries again.
void WorkspaceListContent::syncEditor()
{
    const QString key = m_host ? m_host->editorKey() : QString();
    if (key == m_editorKey && (key.isEmpty() || m_editor)) {
        return;
    }
    if (m_editor) {
        // Deletion waits for the event loop, because the refresh may have been started from the
        // editor's own handler; hiding it takes it off the screen at once.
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
        // findChildren() returns descendants only, so an editor that is itself a scroll area is
        // added by hand, ahead of the areas nested in it.
        if (auto *self = qobject_cast<QScrollArea *>(m_editor.data())) {
            areas.prepend(self);
        }
    }
    QScrollBar *bar = !areas.isEmpty() ? areas.constFirst()->verticalScrollBar()
                                       : (m_table ? m_table->verticalScrollBar() : nullptr);
    if (!bar || bar->value() == bar->minimum()) {
        return;
    }
    // The bar is the animation's parent, so the animation can't outlive it. With no start value
    // set, it runs from where the bar stands now.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->minimum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorkspaceListContent::buildSearch()
{
    // Modules with filters of their own search through them.
    if (!m_module->description().hasSearchField) {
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
    m_searchField->setPlaceholderText(QStringLiteral("Pesquisar ")
                                      + WorkspaceModules::at(m_module->context().index).label.toLower());
    m_searchField->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    m_searchField->setText(m_state->searchText);
    // textEdited fires for the user's typing but not for setText() or clear(), so refresh() can
    // write the state's text into the field without starting another search.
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
        // Typing may have left a delayed load waiting; without this stop it would follow the load
        // requested below.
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
    // The module may supply its own table; when it gives none, m_ownTable is null and a plain
    // QTableView is used.
    m_ownTable = m_module->table(this, frame);
    m_table = m_ownTable ? m_ownTable->view() : new QTableView(frame);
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
    m_model = new ModuleRowModel(*m_module, this);
    m_proxy->setSourceModel(m_model);
    // The header has sections to resize only once the model is set, so this comes before
    // setModelColumns().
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
        // A negative sort column means the loaded order, and the mark is then hidden. The refresh
        // below rewrites the count line, whose wording depends on the sort.
        h->setSortIndicatorShown(m_proxy->sortColumn() >= 0);
        h->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
        refresh();
    });
    m_module->decorateTable(this);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (!m_module->description().rowsOpen) {
            return; // the rows act only through their buttons
        }
        const QModelIndex source = m_proxy->mapToSource(index);
        if (source.isValid() && source.column() != m_model->deleteColumn()) {
            Q_EMIT rowActivated(m_model->recordAt(source.row()));
        }
    });
}

void WorkspaceListContent::setModelColumns()
{
    // Such a table lays out its own columns; eventFilter() makes the same test, so a resize
    // doesn't overwrite them.
    if (m_ownTable && m_ownTable->ownWidths()) {
        m_ownTable->layOutColumns();
        return;
    }
    measureColumns();
    fitColumns();
}

// Must leave exactly one entry for each model column, in column order, because fitColumns()
// matches them by index.
void WorkspaceListContent::measureColumns()
{
    // The header and the loaded cells (the first few hundred), in the fonts and paddings they
    // are drawn with: widths follow what the list holds, not a guess.
    m_columnNeeds.clear();
    const QList<TableColumn> &columns = m_model->tableColumns();
    QFont headerFont = m_table->horizontalHeader()->font();
    // The style sheet draws headers at weight 800; measuring in a lighter font would make the
    // columns too narrow for their labels.
    headerFont.setWeight(QFont::ExtraBold);
    const QFontMetrics header(headerFont);
    const int rows = qMin(m_model->rowCount(), kMeasuredRows);
    // The delete buttons and the pinned icons keep their own widths.
    const int measured = int(columns.size()) - (m_ownTable ? m_ownTable->fixedColumns() : 0);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        ColumnNeed need;
        if (c < columns.size()) {
            const TableColumn &column = columns[c];
            need.base = column.pixelWidth();
            need.flex = column.width ? 0 : column.flex;
        } else {
            need.base = 90;
        }
        // With 8 table columns, 2 of them fixed, and a ninth in the model for the delete button,
        // columns 0 to 5 are measured and 6 to 8 keep their base. Columns past tableColumns()
        // leave here too, which keeps columns[c] below within range.
        if (c >= measured) {
            m_columnNeeds.append(need);
            continue;
        }
        need.content = header.horizontalAdvance(columns[c].label) + kHeaderPadding;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = m_model->index(r, c);
            const QVariant font = index.data(Qt::FontRole);
            // A cell may carry a font of its own, such as a bolder one, and is measured in it.
            const QFontMetrics cell(font.isValid() ? font.value<QFont>() : m_table->font());
            // The widest text wins: a header of 90 px needs 90 + 38 = 128, a cell of 110 px needs
            // 110 + 26 = 136, so the column's need is 136.
            need.content = qMax(need.content, cell.horizontalAdvance(index.data().toString()) + kCellPadding);
        }
        m_columnNeeds.append(need);
    }
}

void WorkspaceListContent::fitColumns()
{
    // Until the columns have been measured, or when the model's column count has changed since,
    // the needs don't match the sections and nothing is resized.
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
            // Both views give a column the same width under the same index, so the pinned part
            // stays in step with the main one.
            grid->pinnedView()->horizontalHeader()->resizeSection(i, widths[i]);
        }
    }
}

// The needs don't depend on the viewport's width, so a resize fits them again without measuring
// the cells. The event is passed on for the table's own handling.
bool WorkspaceListContent::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Resize
        && !(m_ownTable && m_ownTable->ownWidths())) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspaceListContent::syncRows()
{
    // refresh() runs for many changes that leave the rows alone; the revision tells whether there
    // is anything to copy into the model.
    if (!m_model || m_shownRevision == m_state->rowsRevision) {
        return;
    }
    const int shown = m_model->rowCount();
    if (m_model->tableColumns().isEmpty() && !m_state->rows.isEmpty()) {
        // A module without its own column set: columns from the fields of the first row.
        auto *model = new ModuleRowModel(*m_module, plainColumns(m_state->rows.constFirst()), this);
        // The proxy is moved to the new model before the old one is deleted, so it isn't left
        // reading a freed source.
        m_proxy->setSourceModel(model);
        delete m_model;
        m_model = model;
        setModelColumns();
        m_model->replaceAll(m_state->rows);
    } else if (m_state->appendedFrom >= 0 && m_state->appendedFrom == shown
               && m_state->rowsRevision == m_shownRevision + 1) {
        // Taken only when one revision has passed and the append began where the model ends: with
        // 50 rows shown at revision 6, revision 7 with appendedFrom 50 adds just mid(50). If more
        // revisions went by, the rows already shown may have been replaced too, and everything is
        // set anew.
        m_model->appendPage(m_state->rows.mid(shown));
    } else {
        m_model->replaceAll(m_state->rows);
    }
    m_shownRevision = m_state->rowsRevision;
    // The new rows may hold longer texts, so the widths are measured again.
    setModelColumns();
}

// The order decides what shows: the module's hint comes first, then the request for a filter while
// the search text is blank, then the notice of no results. None leaves the place to the list.
std::optional<QString> WorkspaceListContent::message() const
{
    const WorkspaceScreenState &s = *m_state;
    if (std::optional<QString> hint = m_module->hint()) {
        return hint;
    }
    const bool idleEmpty = s.idleEmpty();
    if (idleEmpty && m_module->description().asksForFilter && s.searchText.trimmed().isEmpty()) {
        return QStringLiteral("Indique um filtro para pesquisar.");
    }
    if (idleEmpty) {
        return QStringLiteral("Sem resultados para esta consulta.");
    }
    return std::nullopt;
}

QString WorkspaceListContent::shownMessage() const
{
    // isVisibleTo() asks whether the card would show if this widget did, so the answer also holds
    // while the content itself is off screen.
    if (m_errorCard->isVisibleTo(this)) {
        return m_errorText->text();
    }
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

void WorkspaceListContent::refresh()
{
    const WorkspaceScreenState &s = *m_state;
    // Comes first because `editing` is read from the key it stores.
    syncEditor();
    const bool editing = !m_editorKey.isEmpty();
    m_editorBox->setVisible(editing);
    m_module->refreshFilters(editing);
    if (m_ownTable) {
        m_ownTable->refresh();
    }
    if (m_search) {
        m_search->setVisible(!s.hasOpenEditor());
        // Writing the same text back would move the cursor to the end while the user types in the
        // middle.
        if (m_searchField && m_searchField->text() != s.searchText) {
            m_searchField->setText(s.searchText);
        }
    }
    m_progress->setVisible(s.loading);
    const bool error = s.errorText.has_value();
    m_errorCard->setVisible(error);
    if (error) {
        m_errorText->setText(OfficeFailureText::localize(*s.errorText));
    }
    // An open editor suppresses the message but not the error card, which then stands above it.
    const std::optional<QString> text = error || editing ? std::nullopt : message();
    m_message->setVisible(text.has_value());
    m_message->setText(text.value_or(QString()));
    const bool list = !error && !text && !editing;
    if (m_tableBlock) {
        // Runs even while the list is hidden, so the table is current when it returns. It may also
        // replace m_model, so the model is read only after it.
        syncRows();
        m_tableBlock->setVisible(list);
        m_count->setVisible(m_module->description().showsCount);
        // A sort orders the loaded rows only, and the line says so.
        const auto whole = [](qsizetype n) { return OfficeNumber::format({false, QString::number(n), {}}, 0); };
        m_count->setText((m_proxy->sortColumn() >= 0 ? QStringLiteral("Ordenado: %1 de %2 carregados")
                                                     : QStringLiteral("%1 de %2 resultados"))
                             .arg(whole(s.rows.size()), whole(s.totalCount)));
        // With 50 of 120 rows loaded the button shows; at 120 it goes. It is disabled during a
        // load, so a second click can't ask for another page meanwhile.
        m_more->setVisible(s.rows.size() < s.totalCount);
        m_more->setEnabled(!s.loading);
        if (m_model->deleteColumn() >= 0) {
            m_table->viewport()->update(); // the delete buttons follow the running delete
        }
    }
    if (m_body) {
        m_body->setVisible(list);
    }
}
