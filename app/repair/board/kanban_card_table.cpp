/*
 * Shows rows as a read-only table, with optional buttons at the end of each row, or a text when
 * there are none. KanbanRowsModel turns record fields into cell text, and KanbanCardTable keeps
 * its own copy of the rows in m_shown to detect changes, answer clicks and build buttons.
 * setRows() drives it all: it fills the model, rebuilds the buttons, fits the columns and picks
 * the page. Call setRowActions() before the setRows() whose rows are to have buttons.
 */
#include "repair/board/kanban_card_table.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/record_table_model.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/records/kanban_text.h"

#include <QHeaderView>
#include <QLabel>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>

namespace {
// Upper limit for a column when setRows() fits the columns to their contents; longer text wraps
// within it.
constexpr int kanbanCellWidth = 240;
} // namespace

// Table model over rows keyed by field name. A column with an empty field name has no text of its
// own: it is the place for the row's buttons.
class KanbanRowsModel : public RecordTableModel<Row>
{
public:
    KanbanRowsModel(QList<KanbanCardTable::Column> columns, QObject *parent)
        : RecordTableModel<Row>(parent)
        , m_columns(std::move(columns))
    {
    }

    // One more column, headed by nothing, for the rows' buttons.
    void addActionColumn()
    {
        // The new column goes last, so three columns give it index 3. The view is already
        // attached, so the change has to stand between beginInsertColumns() and endInsertColumns()
        // for it to notice.
        const int column = int(m_columns.size());
        beginInsertColumns(QModelIndex(), column, column);
        m_columns.append({QString(), QString()});
        endInsertColumns();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
            return m_columns.at(section).heading;
        }
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }

protected:
    int columns() const override { return int(m_columns.size()); }

    QVariant cell(const Row &record, int column, int role) const override
    {
        // The tooltip repeats the cell's text because the cell itself may be cut off. The button
        // column fails the field test and stays blank.
        if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && !m_columns.at(column).field.isEmpty()) {
            // The back end's row that stands for every user is named "All".
            if (m_columns.at(column).field == u"UserID" && KanbanTabActions::isAllUsers(record)) {
                return QStringLiteral("Todos os utilizadores");
            }
            return kanbanText(record.value(m_columns.at(column).field));
        }
        return {};
    }

private:
    QList<KanbanCardTable::Column> m_columns;
};

// Pairs each field name, which must match the key in the row exactly, with the heading the user
// reads. The order here is the order on screen.
QList<KanbanCardTable::Column> KanbanCardTable::columnsOf(int tab)
{
    switch (tab) {
    case KanbanCardDialogState::users:
        return {{QStringLiteral("UserID"), QStringLiteral("Utilizador")},
                {QStringLiteral("Data_Criacao"), QStringLiteral("Data de criação")},
                {QStringLiteral("Views"), QStringLiteral("Visualizações")}};
    case KanbanCardDialogState::notes:
        return {{QStringLiteral("From"), QStringLiteral("De")},
                {QStringLiteral("To"), QStringLiteral("Para")},
                {QStringLiteral("Message"), QStringLiteral("Assunto")},
                {QStringLiteral("Data"), QStringLiteral("Data")}};
    case KanbanCardDialogState::files:
        return {{QStringLiteral("Nome_Ficheiro"), QStringLiteral("Ficheiro")},
                {QStringLiteral("Nome"), QStringLiteral("Descrição")},
                {QStringLiteral("Data"), QStringLiteral("Data")}};
    case KanbanCardDialogState::history:
        return {{QStringLiteral("Utilizador"), QStringLiteral("Utilizador")},
                {QStringLiteral("Descricao"), QStringLiteral("O que fez")},
                {QStringLiteral("Data"), QStringLiteral("Data")}};
    case KanbanCardDialogState::links:
        return {{QStringLiteral("URL"), QStringLiteral("Link")},
                {QStringLiteral("Observacao"), QStringLiteral("Observação")},
                {QStringLiteral("Data"), QStringLiteral("Data")}};
    default:
        // A tab without a case above gets a table with no columns.
        return {};
    }
}

KanbanCardTable::KanbanCardTable(QList<Column> columns, QWidget *parent)
    : QWidget(parent)
    , m_model(new KanbanRowsModel(std::move(columns), this))
    , m_view(new QTableView(this))
    , m_empty(new QLabel(QStringLiteral("Sem registos para apresentar."), this))
    , m_pages(new QStackedLayout(this))
{
    m_view->setObjectName(QStringLiteral("kanbanCardTable"));
    m_view->setModel(m_model);
    m_view->setWordWrap(true);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    // With ResizeToContents a row grows with its wrapped text, but stays between 48 and 96 pixels;
    // text beyond that ends in an ellipsis.
    m_view->verticalHeader()->setMinimumSectionSize(48);
    m_view->verticalHeader()->setMaximumSectionSize(96);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setMaximumSectionSize(kanbanCellWidth);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_empty->setObjectName(QStringLiteral("kanbanCardTableEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    m_pages->addWidget(m_view);
    m_pages->addWidget(m_empty);
    // The model holds the rows in the order of m_shown and the view does not sort, so the row
    // number fits both. After setRowActions() m_shown is empty until the next setRows(), and
    // clicks are ignored.
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_shown && index.isValid() && index.row() < m_shown->size()) {
            Q_EMIT rowClicked(m_shown->at(index.row()));
        }
    });
    // m_shown holds no value yet, so even an empty list counts as a change and brings up the empty
    // text.
    setRows({});
}

void KanbanCardTable::setRowActions(RowActions actions)
{
    m_actions = std::move(actions);
    m_model->addActionColumn();
    // Forgets the rows shown, so that the next setRows() builds the buttons even when it brings
    // the same rows.
    m_shown.reset();
}

void KanbanCardTable::setRows(const Rows &rows)
{
    // Equal rows leave the model, the buttons and the column widths as they are.
    if (m_shown && *m_shown == rows) {
        return;
    }
    m_shown = rows;
    m_model->replaceAll(rows);
    // The buttons attach to model indexes, so the model needs the new rows first; the columns are
    // fitted afterwards so that the buttons count in the width.
    buildActions();
    m_view->resizeColumnsToContents();
    // The cast gives both branches of the conditional one pointer type.
    m_pages->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
}

void KanbanCardTable::setWriting(bool writing)
{
    m_writing = writing;
    for (const QList<QToolButton *> &line : std::as_const(m_buttons)) {
        for (QToolButton *button : line) {
            const bool available = button->property("kanbanAvailable").toBool();
            const bool writes = button->property("kanbanWrites").toBool();
            // During a write, an action that writes is disabled and one that just reads stays
            // usable. An action that is not available stays disabled in either case.
            button->setEnabled(available && !(writes && writing));
        }
    }
}

QList<QToolButton *> KanbanCardTable::buttons(int row) const
{
    // Any row out of range gives an empty list, as does a table without row actions.
    return row >= 0 && row < m_buttons.size() ? m_buttons.at(row) : QList<QToolButton *>();
}

void KanbanCardTable::buildActions()
{
    // Drops the pointers alone; the buttons belong to their cells, and the cells to the view.
    m_buttons.clear();
    if (!m_actions || !m_shown) {
        return;
    }
    // addActionColumn() put the button column last.
    const int column = m_model->columnCount() - 1;
    for (int row = 0; row < m_shown->size(); ++row) {
        auto *cell = new QWidget;
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(KivoStyle::spaceXs, 0, KivoStyle::spaceXs, 0);
        QList<QToolButton *> buttons;
        // Asked anew at each rebuild, so `available` and `highlighted` hold as they were for the
        // row at that moment.
        for (const Action &action : m_actions(m_shown->at(row))) {
            auto *button = new QToolButton(cell);
            button->setObjectName(action.name);
            button->setToolTip(action.name);
            button->setAccessibleName(action.name);
            button->setText(action.text);
            button->setIcon(action.icon);
            button->setToolButtonStyle(action.icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            button->setCheckable(false);
            // setWriting() reads these two properties back by name, so the names must agree in
            // both places.
            button->setProperty("kanbanAvailable", action.available);
            button->setProperty("kanbanWrites", action.writes);
            KivoStyle::setKind(button, action.highlighted ? KivoStyle::Kind::filledButton : KivoStyle::Kind::textButton);
            // Calling an empty std::function throws, so a button without `run` is left
            // unconnected.
            if (action.run) {
                connect(button, &QToolButton::clicked, this, action.run);
            }
            line->addWidget(button);
            buttons.append(button);
        }
        line->addStretch();
        // The view takes ownership of the cell, which has had no parent until now.
        m_view->setIndexWidget(m_model->index(row, column), cell);
        m_buttons.append(buttons);
    }
    // New buttons start enabled; this applies their availability and any write already running.
    setWriting(m_writing);
}
