/*
 * Builds the panel that lists a contact's methods: a heading, a button for a new one, a busy bar
 * and a table. It keeps no record of the contact itself: showMethods() is handed the contact, the
 * rows and the loading flag together and sets every part from them. Presses leave as signals,
 * newRequested() for the button and methodOpened() with the row's record for the table.
 */
#include "entities/office/entity_contact_methods_section.h"

#include "entities/entity_form_tabs.h"
#include "entities/office/entity_tab_action_delegate.h"
#include "entities/office/entity_tab_table_model.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Given both to the model and to EntityFormTabs, so that the columns and the width of the action
// column belong to the same tab.
constexpr int contactMethodsTab = 10;

} // namespace

EntityContactMethodsSection::EntityContactMethodsSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityContactMethods"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, KivoStyle::spaceM, 0, 0);
    column->setSpacing(KivoStyle::spaceS);

    auto *header = new QHBoxLayout;
    m_heading = new QLabel(heading(std::nullopt), this);
    m_heading->setObjectName(QStringLiteral("entityContactMethodsHeading"));
    KivoStyle::setKind(m_heading, KivoStyle::Kind::heading);
    m_new = new QPushButton(KivoIcons::add(KivoStyle::primary()), QStringLiteral("Nova forma"), this);
    m_new->setObjectName(QStringLiteral("entityContactMethodNew"));
    KivoStyle::setKind(m_new, KivoStyle::Kind::textButton);
    // Off until showMethods() brings a contact whose rows are not loading.
    m_new->setEnabled(false);
    connect(m_new, &QPushButton::clicked, this, &EntityContactMethodsSection::newRequested);
    header->addWidget(m_heading, 1);
    header->addWidget(m_new);
    column->addLayout(header);

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("entityContactMethodsBusy"));
    // Equal minimum and maximum make Qt draw a moving bar without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(4);
    m_busy->hide();
    column->addWidget(m_busy);

    m_model = new EntityTabTableModel(this);
    // The tab is set, without rows, before actionColumn() is asked for below.
    m_model->show(contactMethodsTab, {});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("entityContactMethodsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This must follow the call for the whole header, which sets every section to Stretch and
    // would undo it. The model must already be on the table too, as the section has to exist.
    m_table->horizontalHeader()->setSectionResizeMode(m_model->actionColumn(), QHeaderView::Fixed);
    m_table->setColumnWidth(m_model->actionColumn(), EntityFormTabs::actionWidth(contactMethodsTab));
    m_table->setMinimumHeight(160);
    m_delegate = new EntityTabActionDelegate(this);
    m_table->setItemDelegateForColumn(m_model->actionColumn(), m_delegate);
    // Which action was pressed makes no difference here: each one opens the row.
    connect(m_delegate, &EntityTabActionDelegate::pressed, this,
            [this](const QModelIndex &index, EntityTabActionDelegate::Action) {
                Q_EMIT methodOpened(m_model->recordAt(index.row()));
            });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The action column is left to the delegate, or one tap there could open the row twice.
        // With the action column at 4, clicks on columns 0 to 3 open it.
        if (index.isValid() && index.column() < m_model->actionColumn()) {
            Q_EMIT methodOpened(m_model->recordAt(index.row()));
        }
    });
    column->addWidget(m_table);
}

QString EntityContactMethodsSection::heading(const std::optional<Row> &contact)
{
    if (!contact) {
        return QStringLiteral("Formas de contacto — selecione um contacto");
    }
    // Nome wins whenever the key is present, even with an empty value; Nome_Contacto is read only
    // when the key is absent.
    const QString name = contact->contains(QStringLiteral("Nome")) ? contact->value(QStringLiteral("Nome"))
                                                                   : contact->value(QStringLiteral("Nome_Contacto"));
    return QStringLiteral("Formas de contacto — ") + name;
}

// Each call replaces the whole state, so a caller passes the rows again even when only `loading`
// has changed.
void EntityContactMethodsSection::showMethods(const std::optional<Row> &contact, const Rows &methods, bool loading)
{
    m_heading->setText(heading(contact));
    m_new->setEnabled(contact.has_value() && !loading);
    m_busy->setVisible(loading);
    m_model->show(contactMethodsTab, methods);
}
