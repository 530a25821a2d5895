/*
 * Shows a list of rows as a read-only table, or a centred message when the list is empty. The
 * column list given to the constructor goes to a model that looks up each cell by field name, so
 * the order of fields inside a row does not matter. setRows is the one way in for data: it fills
 * the model, measures the columns and then picks the page to show. columnsOf supplies the column
 * lists for the tabs of the card dialog.
 */
#include "screens/service/kanban/kanban_card_table.h"

#include "models/service/kanban_text.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/record_table_model.h"
#include "screens/service/kanban/kanban_card_dialog_state.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>

namespace {
constexpr int kanbanCellWidth = 240;
} // namespace

class KanbanRowsModel : public RecordTableModel<Row>
{
public:
    KanbanRowsModel(QList<KanbanCardTable::Column> columns, QObject *parent)
        : RecordTableModel<Row>(parent)
        , m_columns(std::move(columns))
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the text of a horizontal heading inside the column list is answered here; other
        // roles, row headings and sections out of range go to the base model.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
            return m_columns.at(section).heading;
        }
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }

protected:
    int columns() const override { return int(m_columns.size()); }

    QVariant cell(const Row &record, int column, int role) const override
    {
        // The tooltip gets the same text as the cell, so a value that the view cuts short can
        // still be read in full.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return kanbanText(record.value(m_columns.at(column).field));
        }
        return {};
    }

private:
    QList<KanbanCardTable::Column> m_columns;
};

// Each pair is the key read from the row, then the heading shown. The two can differ: in the notes
// tab the field Message appears under "Assunto". A tab without a case gets an empty list, which
// makes a table with no columns.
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
    // Rows grow with their wrapped text, but only between 48 and 96 pixels; longer text is elided.
    m_view->verticalHeader()->setMinimumSectionSize(48);
    m_view->verticalHeader()->setMaximumSectionSize(96);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This caps what resizeColumnsToContents may choose in setRows: a column whose text needs 400
    // pixels gets 240, and one that needs 90 stays near 90.
    m_view->horizontalHeader()->setMaximumSectionSize(kanbanCellWidth);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_empty->setObjectName(QStringLiteral("kanbanCardTableEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    m_pages->addWidget(m_view);
    m_pages->addWidget(m_empty);
    // Starts on the empty message; the stacked layout would otherwise show the table, its first
    // page. It has to follow both addWidget calls, because setRows switches between those pages.
    setRows({});
}

void KanbanCardTable::setRows(const Rows &rows)
{
    m_model->replaceAll(rows);
    // Widths are measured from the rows now in the model, so this must come after replaceAll and
    // be repeated for each new list.
    m_view->resizeColumnsToContents();
    // The cast gives both branches of the conditional one pointer type.
    m_pages->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
}
