/*
 * Builds the card's widgets once in the constructor, then refills them for whichever tab is asked
 * for. showTab stores the tab number, sets texts and visibility, loads the rows into the model and
 * sizes the columns last. Clicks leave as signals that pair the stored tab number with the row the
 * model holds at that index. The column widths are worked out again on each resize, from that same
 * stored number.
 */
#include "entities/office/entity_form_tab_panel.h"

#include "core/texts/pos_text.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_contact_methods_section.h"
#include "entities/office/entity_file_header.h"
#include "entities/office/entity_tab_table_model.h"
#include "entities/pos/pos_entity_labels.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

EntityFormTabPanel::EntityFormTabPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityTabPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QFrame(this);
    KivoStyle::setKind(box, KivoStyle::Kind::card);
    outer->addWidget(box);
    auto *layout = new QVBoxLayout(box);

    auto *header = new QHBoxLayout;
    m_new = new QPushButton(box);
    m_new->setObjectName(QStringLiteral("entityTabNew"));
    m_new->setIcon(KivoIcons::add(KivoStyle::primary()));
    KivoStyle::setKind(m_new, KivoStyle::Kind::textButton);
    // The lambda reads m_tab when the click comes, so this one connection serves whichever tab was
    // shown last.
    connect(m_new, &QPushButton::clicked, this, [this] { Q_EMIT newRequested(m_tab); });
    m_fileHeader = new EntityFileHeader(box);
    m_busy = new BusySpinner(18, KivoStyle::primary(), box);
    m_busy->setObjectName(QStringLiteral("entityTabBusy"));
    header->addWidget(m_new);
    header->addWidget(m_fileHeader, 1);
    // Takes up the free width when the file header is hidden, which keeps the spinner at the right
    // edge.
    header->addStretch(1);
    header->addWidget(m_busy);
    layout->addLayout(header);

    m_error = new QLabel(box);
    m_error->setObjectName(QStringLiteral("entityTabError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    layout->addWidget(m_error);

    m_model = new EntityTabTableModel(this);
    m_table = new QTableView(box);
    m_table->setObjectName(QStringLiteral("entityTabTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    // Widths are set by fitColumns alone; the user cannot drag them.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid %1; }")
                               .arg(KivoStyle::outlineVariant().name()));
    m_delegate = new EntityTabActionDelegate(this);
    connect(m_delegate, &EntityTabActionDelegate::pressed, this,
            [this](const QModelIndex &index, EntityTabActionDelegate::Action action) {
                Q_EMIT actionPressed(m_tab, m_model->recordAt(index.row()), action);
            });
    // A click on the action column must not count as a row tap too: with actionColumn() at 5,
    // columns 0 to 4 emit rowTapped and column 5 is left to the delegate.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.column() < m_model->actionColumn()) {
            Q_EMIT rowTapped(m_tab, m_model->recordAt(index.row()));
        }
    });
    layout->addWidget(m_table, 1);
    m_empty = new QLabel(box);
    m_empty->setObjectName(QStringLiteral("entityTabEmpty"));
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    layout->addWidget(m_empty);
    m_contactMethods = new EntityContactMethodsSection(box);
    m_contactMethods->hide();
    layout->addWidget(m_contactMethods);
}

void EntityFormTabPanel::showTab(int tab, std::optional<Rows> rows, bool loading, std::optional<QString> error)
{
    const EntityFormTabs::EntityTab &entry = EntityFormTabs::tab(tab);
    // Stored first, because fitColumns at the end of this method reads it.
    m_tab = tab;
    m_new->setText(entry.newButton);
    m_new->setVisible(!entry.newButton.isEmpty());
    m_fileHeader->setVisible(tab == 6);
    m_contactMethods->setVisible(tab == 1);
    m_busy->setVisible(loading);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    // Takes rows that were read and came back with none; when `rows` is absent this stays false,
    // so an unread tab does not claim to be empty.
    const bool empty = rows && rows->isEmpty();
    m_model->show(tab, rows.value_or(Rows()));
    // The action column is the delegate's; other columns keep the default one.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // Passing nullptr also clears the delegate from a column that held the actions on the tab
        // shown before.
        m_table->setItemDelegateForColumn(column, column == m_model->actionColumn() ? m_delegate : nullptr);
    }
    m_delegate->setTwoActions(tab == 6);
    m_table->setVisible(!error);
    // The office writes Portuguese, in the customer editor's words the till shows too.
    m_empty->setText(PosEntityLabels::jqText(QStringLiteral("pt"), PosText::fromCode(QStringLiteral("pt")),
                                             EntityFormTabs::emptyTextKey(tab)));
    // Kept hidden while loading, since the answer on its way may still bring rows.
    m_empty->setVisible(!error && empty && !loading);
    // Must follow m_model->show, as the number of columns to size comes from the model.
    fitColumns();
}

void EntityFormTabPanel::resizeEvent(QResizeEvent *event)
{
    // The widths are plain pixel numbers, so they have to be worked out again when the panel
    // changes size.
    QWidget::resizeEvent(event);
    fitColumns();
}

void EntityFormTabPanel::fitColumns()
{
    // The action column comes last, so its index is also the number of data columns. At 0 there is
    // nothing to share the width, and the division below would be by zero.
    const int dataColumns = m_model->actionColumn();
    if (dataColumns == 0) {
        return;
    }
    const int action = EntityFormTabs::actionWidth(m_tab);
    const int place = m_table->viewport()->width();
    // The tab's minimum grows by what the action column takes beyond 52. With a viewport of 600, a
    // minimum of 700 and an action width of 92, total is 740 and the table scrolls sideways; four
    // data columns then get (740 - 92) / 4 = 162 each. The division drops any remainder, leaving a
    // few pixels unused at the right.
    const int total = qMax(place, EntityFormTabs::minimumTableWidth(m_tab) + (action - 52));
    const int each = (total - action) / dataColumns;
    for (int column = 0; column < dataColumns; ++column) {
        m_table->setColumnWidth(column, each);
    }
    m_table->setColumnWidth(dataColumns, action);
}
