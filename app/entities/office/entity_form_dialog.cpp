/*
 * Builds the editor for one customer or supplier and runs its reads and writes as coroutines over
 * the workspace's callbacks. Tab 0 is the record form, tabs 1 to 8 share one panel that shows
 * cached rows, and tab 9 is the map. Picking a tab goes through selectTab to loadTab, which fills
 * m_tabRows; a tab already there is read again only once its entry has been removed. Row taps lead
 * to a chosen contact, a file link or a row dialog. After a wait the coroutines check a QPointer
 * before touching members, as the widget may be gone by then.
 */
#include "entities/office/entity_form_dialog.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_contact_methods.h"
#include "entities/office/entity_contact_methods_section.h"
#include "entities/office/entity_file_actions.h"
#include "entities/office/entity_file_header.h"
#include "entities/office/entity_form_ficha.h"
#include "entities/office/entity_form_record.h"
#include "entities/office/entity_form_tab_panel.h"
#include "entities/office/entity_kept_writes.h"
#include "entities/office/entity_map_panel.h"
#include "entities/office/entity_tab_dialog_args.h"
#include "entities/office/entity_tab_dialog_fields.h"
#include "entities/office/jq_entity_tab_dialog.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <chrono>

// The order of construction matters: the record form must exist before its draft is taken as the
// baseline and before the save label is worked out, and the panel before the contact and file
// helpers are wired to its parts.
EntityFormDialog::EntityFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_row(std::move(row))
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("entityForm"));
    KivoStyle::apply(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("entityFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("entityFormCard"));
    KivoStyle::setKind(card, KivoStyle::Kind::card);
    // setWidget makes the scroll area the owner of the card, which is why the card is created
    // without a parent.
    scroll->setWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(KivoStyle::spaceM);

    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Clientes/Fornecedores"), card);
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    auto *mode = new QLabel(m_isNew ? QStringLiteral("Criar entidade") : QStringLiteral("Alterar entidade"), card);
    mode->setObjectName(QStringLiteral("entityFormMode"));
    KivoStyle::setKind(mode, KivoStyle::Kind::heading);
    heading->addWidget(title);
    heading->addStretch(1);
    heading->addWidget(mode);
    layout->addLayout(heading);

    m_tabBar = new QTabBar(card);
    m_tabBar->setObjectName(QStringLiteral("entityTabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->setElideMode(Qt::ElideRight);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setMinimumHeight(40);
    const QStringList titles = EntityFormTabs::titles();
    for (int i = 0; i < titles.size(); ++i) {
        m_tabBar->addTab(titles.at(i));
        // A record not yet saved has no sub-records: its other tabs stay dimmed.
        m_tabBar->setTabEnabled(i, i == 0 || !m_isNew);
    }
    // Connected once the tabs are in place, so adding them cannot call selectTab while the pages
    // below do not exist yet. The index is -1 when a bar has no current tab.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_selectedTab) {
            selectTab(index);
        }
    });
    layout->addWidget(m_tabBar);

    m_ficha = new EntityFormFicha(m_row, m_isNew, card);
    m_tabPanel = new EntityFormTabPanel(card);
    m_map = new EntityMapPanel(card);
    // The order of the pages is a contract with selectTab, which picks them by number: 0 the
    // record form, 1 the shared panel, 2 the map.
    m_body = new QStackedWidget(card);
    m_body->addWidget(m_ficha);
    m_body->addWidget(m_tabPanel);
    m_body->addWidget(m_map);
    layout->addWidget(m_body, 1);

    // The buttons and what a save said stay below the scrolled form, always in view.
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("entityFormFooter"));
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceS, KivoStyle::spaceL, KivoStyle::spaceS);
    footerLayout->setSpacing(KivoStyle::spaceS);
    // Stays while a save of this form waits in the outbox for its answer: a snack bar fades.
    m_keptLine = new QLabel(footer);
    m_keptLine->setObjectName(QStringLiteral("entityFormKeptText"));
    m_keptLine->setWordWrap(true);
    KivoStyle::setKind(m_keptLine, KivoStyle::Kind::help);
    m_keptLine->hide();
    footerLayout->addWidget(m_keptLine);
    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(KivoIcons::cancel(KivoStyle::primary()), QStringLiteral("Voltar"), footer);
    m_back->setObjectName(QStringLiteral("entityFormBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::outlinedButton);
    m_save = new QPushButton(footer);
    m_save->setObjectName(QStringLiteral("entityFormSave"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    // A layout inside the button puts the spinner at its left edge; the stretch after it keeps it
    // there while the button draws its own text.
    auto *saveLine = new QHBoxLayout(m_save);
    saveLine->setContentsMargins(KivoStyle::spaceM, 0, 0, 0);
    m_saveBusy = new BusySpinner(16, KivoStyle::onPrimary(), m_save);
    m_saveBusy->hide();
    saveLine->addWidget(m_saveBusy);
    saveLine->addStretch(1);
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_save, 1);
    footerLayout->addLayout(buttons);
    outer->addWidget(footer);
    // The baseline for unsaved edits, taken before any value list is read.
    m_loaded = m_ficha->draft();
    // Leaving counts as losing edits only when no save is running and the draft differs both from
    // the one opened and from the one kept in the outbox. If A was opened and B was kept, showing
    // A or B asks nothing, while C does.
    m_guard = new UnsavedEditsGuard(this, [this] {
        const EntityFormRecord::EntityFichaDraft shown = m_ficha->draft();
        return !m_saving && shown != m_loaded && (!m_kept || shown != *m_kept);
    });
    // The close callback may be unset; calling an empty std::function would throw.
    m_guard->setLeave([this] {
        if (m_callbacks.close) {
            m_callbacks.close();
        }
    });
    connect(m_back, &QPushButton::clicked, m_guard, qOverload<>(&UnsavedEditsGuard::leave));
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    connect(m_ficha, &EntityFormFicha::typeChosen, this, &EntityFormDialog::showSaveLabel);
    showSaveLabel();

    connect(m_ficha, &EntityFormFicha::countryChosen, this, [this] { TaskRunner::run(this, loadStates()); });
    connect(m_ficha, &EntityFormFicha::stateChosen, this, [this] { TaskRunner::run(this, loadCities()); });
    // States and cities have their own reads because they depend on other fields. A refresh of
    // another list reads all the start lists again, and the states and cities after them.
    connect(m_ficha, &EntityFormFicha::reloadRequested, this, [this](const QString &field) {
        if (field == u"Estado") {
            TaskRunner::run(this, loadStates());
        } else if (field == u"Municipio") {
            TaskRunner::run(this, loadCities());
        } else {
            TaskRunner::run(this, loadLookups());
        }
    });
    connect(m_ficha, &EntityFormFicha::privateTicked, this, [this] {
        SnackBar::show(this, QStringLiteral("Permissões da entidade a implementar."), std::chrono::seconds(4));
    });
    connect(m_tabPanel, &EntityFormTabPanel::newRequested, this,
            [this](int tab) { TaskRunner::run(this, openTabDialog(tab, Row())); });
    // A tap means something different on two tabs: on tab 1 it chooses the contact whose methods
    // are shown, on tab 6 it opens the file's link. Contact rows are therefore edited through the
    // row's action instead.
    connect(m_tabPanel, &EntityFormTabPanel::rowTapped, this, [this](int tab, const Row &row) {
        if (tab == 1) {
            TaskRunner::run(this, selectContact(row));
        } else if (tab == 6) {
            TaskRunner::run(this, openEntityFile(row));
        } else {
            TaskRunner::run(this, openTabDialog(tab, row));
        }
    });
    connect(m_tabPanel, &EntityFormTabPanel::actionPressed, this,
            [this](int tab, const Row &row, EntityTabActionDelegate::Action action) {
                if (action == EntityTabActionDelegate::Action::open) {
                    TaskRunner::run(this, openEntityFile(row));
                } else {
                    TaskRunner::run(this, openTabDialog(tab, row));
                }
            });

    // Handed over as a function and not as a string, because the code is worked out from the
    // record form's current text as well as the row.
    const auto code = [this] { return entityCode(); };
    m_methods = new EntityContactMethods(m_callbacks, code, this);
    EntityContactMethodsSection *methods = m_tabPanel->contactMethods();
    connect(m_methods, &EntityContactMethods::changed, this,
            [this, methods] { methods->showMethods(m_methods->selected(), m_methods->methods(), m_methods->loading()); });
    connect(m_methods, &EntityContactMethods::failed, this, &EntityFormDialog::showTabError);
    connect(methods, &EntityContactMethodsSection::newRequested, this,
            [this] { TaskRunner::run(this, openContactMethod(Row())); });
    connect(methods, &EntityContactMethodsSection::methodOpened, this,
            [this](const Row &method) { TaskRunner::run(this, openContactMethod(method)); });
    // The cached rows must go first: loadTab returns at once for a tab that is still in m_tabRows.
    const auto reread = [this] {
        m_tabRows.remove(6);
        return loadTab(6);
    };
    m_files = new EntityFileActions(m_callbacks, code, reread, this);
    EntityFileHeader *header = m_tabPanel->fileHeader();
    // An empty name is how the header is told that no file is chosen.
    connect(m_files, &EntityFileActions::changed, this, [this, header] {
        header->showState(m_files->picked() ? m_files->picked()->name : QString(), m_files->uploading());
    });
    connect(m_files, &EntityFileActions::uploaded, header, &EntityFileHeader::clearDescription);
    connect(m_files, &EntityFileActions::failed, this, &EntityFormDialog::showTabError);
    connect(m_files, &EntityFileActions::stored, this, [this](const QString &text) { SnackBar::show(this, text); });
    connect(header, &EntityFileHeader::chooseRequested, this, [this] { TaskRunner::run(this, chooseEntityFile()); });
    connect(header, &EntityFileHeader::addRequested, this, [this] { TaskRunner::run(this, uploadEntityFile()); });

    // Comes last because a QCoro task starts running at once, up to its first real wait, and this
    // one uses the record form straight away.
    TaskRunner::run(this, loadLookups());
}

EntityFormDialog::~EntityFormDialog() = default;

// No value means the tab has not been read; an empty list means it was read and has no rows. The
// panel is handed this difference by refreshTab.
std::optional<Rows> EntityFormDialog::tabRows(int tab) const
{
    if (!m_tabRows.contains(tab)) {
        return std::nullopt;
    }
    return m_tabRows.value(tab);
}

QString EntityFormDialog::entityCode() const
{
    return EntityFormRecord::entityCode(m_row, m_ficha->text(QStringLiteral("Entidade")));
}

void EntityFormDialog::selectTab(int index)
{
    // Valid tabs are 0 to 9, and a new record has only tab 0. The check is repeated here because
    // selectTab is public and can be called without going through the dimmed tab bar.
    if (index < 0 || index > 9 || (m_isNew && index != 0)) {
        return;
    }
    // Loading and error describe the selected tab only, so they start afresh. A read still running
    // for the tab just left sees that m_selectedTab has changed and leaves both alone when it
    // ends.
    m_selectedTab = index;
    m_tabError.reset();
    m_tabLoading = false;
    {
        // Without the blocker, moving the bar would send currentChanged from inside this method.
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
    // Tab 0 shows page 0, tab 9 page 2 and the tabs between page 1; tab 4, for example, shows page
    // 1 with its own rows.
    m_body->setCurrentIndex(index == 0 ? 0 : index == 9 ? 2 : 1);
    if (index == 9) {
        // Made afresh each time: unsaved edits of the record show on the map.
        m_map->setAddress(entityMapAddress());
    }
    // Draws what is cached before the read starts, so the rows of the previous tab do not linger
    // in the shared panel. The record and map tabs have nothing to draw here.
    refreshTab();
    if (index >= 1 && index <= 8) {
        TaskRunner::run(this, loadTab(index));
    }
}

void EntityFormDialog::refreshTab()
{
    if (m_selectedTab < 1 || m_selectedTab > 8) {
        return;
    }
    m_tabPanel->showTab(m_selectedTab, tabRows(m_selectedTab), m_tabLoading, m_tabError);
}

// An empty text clears the message. The helpers' failed signals end here, so their errors appear
// in the same place as a failed read of the tab.
void EntityFormDialog::showTabError(const QString &text)
{
    if (text.isEmpty()) {
        m_tabError.reset();
    } else {
        m_tabError = text;
    }
    refreshTab();
}

// Catches every exception, not just the service's own, so callers need no error path. They cannot
// tell a failed read from an empty reply.
QCoro::Task<Rows> EntityFormDialog::readOrNothing(QString action, QString query)
{
    try {
        co_return co_await m_callbacks.lookup(std::move(action), std::move(query));
    } catch (...) {
        // A list that cannot be read is empty; its refresh button reads it again.
        co_return Rows();
    }
}

QCoro::Task<void> EntityFormDialog::loadLookups()
{
    // Guards against the editor being destroyed during a wait. It has to be tested after each
    // co_await and before the next use of a member.
    QPointer<EntityFormDialog> self(this);
    m_lookupsLoading = true;
    m_ficha->setLookupsLoading(true);
    // Replies are collected first and put on the form together, after the last one has arrived.
    QList<Rows> replies;
    for (const EntityFormRecord::EntityListRead &read : EntityFormRecord::startLookups()) {
        Rows rows = co_await readOrNothing(read.action, read.query);
        if (!self) {
            co_return;
        }
        replies.append(std::move(rows));
    }
    // Read after the waits, so values the clerk changed meanwhile are the ones matched with the
    // lists.
    const EntityFormRecord::EntityFichaDraft draft = m_ficha->draft();
    for (qsizetype i = 0; i < replies.size(); ++i) {
        // Replies and reads are paired by position. This holds because a failed read still appends
        // an empty list instead of being skipped.
        const EntityFormRecord::EntityListRead &read = EntityFormRecord::startLookups().at(i);
        // The draft keeps the entity type in a member of its own; the other fields are looked up
        // by name in its texts.
        const QString current = read.field == u"Tipo_Entidade" ? draft.type : draft.texts.value(read.field);
        m_ficha->setList(read.field, EntityFormRecord::withCurrent(
                                         lookupRows(replies.at(i), read.codeKeys, read.labelKeys), current));
    }
    m_lookupsLoading = false;
    m_ficha->setLookupsLoading(false);
    // States come before cities, one after the other, so the city request takes its state from the
    // form once the state list has been set.
    co_await loadStates();
    if (!self) {
        co_return;
    }
    co_await loadCities();
}

QCoro::Task<void> EntityFormDialog::loadStates()
{
    QPointer<EntityFormDialog> self(this);
    // The country is read from the form at the time of the call. When it is blank, no request is
    // sent.
    const QString country = m_ficha->text(QStringLiteral("Pais")).trimmed();
    if (country.isEmpty()) {
        co_return;
    }
    const EntityFormRecord::EntityListRead read = EntityFormRecord::stateRead(country);
    const Rows rows = co_await readOrNothing(read.action, read.query);
    if (!self) {
        co_return;
    }
    m_ficha->setList(read.field, EntityFormRecord::withCurrent(lookupRows(rows, read.codeKeys, read.labelKeys),
                                                               m_ficha->text(read.field)));
}

QCoro::Task<void> EntityFormDialog::loadCities()
{
    QPointer<EntityFormDialog> self(this);
    const QString country = m_ficha->text(QStringLiteral("Pais")).trimmed();
    const QString state = m_ficha->text(QStringLiteral("Estado")).trimmed();
    // Cities are asked for by country and state together, so either one being blank ends the call
    // without a request.
    if (country.isEmpty() || state.isEmpty()) {
        co_return;
    }
    const EntityFormRecord::EntityListRead read = EntityFormRecord::cityRead(country, state);
    const Rows rows = co_await readOrNothing(read.action, read.query);
    if (!self) {
        co_return;
    }
    m_ficha->setList(read.field, EntityFormRecord::withCurrent(lookupRows(rows, read.codeKeys, read.labelKeys),
                                                               m_ficha->text(read.field)));
}

void EntityFormDialog::showSaveLabel()
{
    // The button names what the record is: a supplier is not created as a customer.
    const QString type = m_ficha->draft().type.trimmed().toUpper();
    // Either letter counts, in any case and with spaces around it: " f " becomes "F" and gives the
    // supplier label. Any other type, an empty one included, gives the customer label.
    const bool supplier = type == u"S" || type == u"F";
    if (m_isNew) {
        m_save->setText(supplier ? QStringLiteral("Criar fornecedor") : QStringLiteral("Criar cliente"));
    } else {
        m_save->setText(supplier ? QStringLiteral("Alterar fornecedor") : QStringLiteral("Alterar cliente"));
    }
}

// Keeps the flag and the controls in step. The flag also stops a second save and silences the
// unsaved edits question while the answer is awaited.
void EntityFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_ficha->setSaving(saving);
    m_back->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_saveBusy->setVisible(saving);
}

// Sends the form's draft through the save callback. Service failures are told to the clerk here
// and go no further; other exceptions reach the caller after the form has been unlocked.
QCoro::Task<void> EntityFormDialog::save()
{
    if (m_saving) {
        co_return;
    }
    // Only the fields on screen are checked: on another tab the save's own checks speak.
    if (m_selectedTab == 0 && !m_ficha->validate()) {
        co_return;
    }
    QPointer<EntityFormDialog> self(this);
    setSaving(true);
    // A copy of exactly what goes out. If the write is kept, the guard later compares the form
    // with this copy and not with whatever is on screen by then.
    const EntityFormRecord::EntityFichaDraft sent = m_ficha->draft();
    Row values = EntityFormRecord::values(sent);
    std::exception_ptr other;
    try {
        co_await m_callbacks.save(std::move(values));
    } catch (const QuenzorException &e) {
        if (self) {
            // A kept write is still waiting to go out, so the draft is remembered and a lasting
            // line is shown besides the passing message.
            if (QuenzorService::isKeptWrite(e)) {
                m_kept = sent;
                m_keptLine->setText(EntityKeptWrites::keptOnFormText(m_isNew, isSupplier()));
                m_keptLine->show();
            }
            SnackBar::show(this, OfficeFailureText::describe(std::current_exception()));
        }
    } catch (...) {
        // Held back until the form is usable again; letting it out here would leave the buttons
        // disabled and m_saving true.
        other = std::current_exception();
    }
    if (self) {
        setSaving(false);
    }
    if (other) {
        std::rethrow_exception(other);
    }
}

// Reads a tab's rows once and caches them. A failed read caches nothing, so selecting the tab
// again retries it.
QCoro::Task<void> EntityFormDialog::loadTab(int tab)
{
    const QString code = entityCode();
    if (m_isNew || code.isEmpty() || m_tabRows.contains(tab)) {
        co_return;
    }
    const QString action = EntityFormTabs::tab(tab).queryAction;
    if (action.isEmpty()) {
        co_return;
    }
    QPointer<EntityFormDialog> self(this);
    m_tabLoading = true;
    m_tabError.reset();
    refreshTab();
    std::exception_ptr other;
    try {
        Rows rows = co_await m_callbacks.lookup(action, code);
        if (!self) {
            co_return;
        }
        // Stored even if the clerk has moved to another tab, so coming back shows the rows without
        // a new request.
        m_tabRows.insert(tab, std::move(rows));
    } catch (const QuenzorException &) {
        // The message belongs to the tab that failed and must not appear over another tab's table.
        if (self && m_selectedTab == tab) {
            m_tabError = OfficeFailureText::describe(std::current_exception());
        }
    } catch (...) {
        other = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (m_selectedTab == tab) {
        m_tabLoading = false;
        refreshTab();
    }
    if (other) {
        std::rethrow_exception(other);
    }
}

// Touches no member after the wait, so it needs no QPointer, unlike the loaders that fill the
// form.
QCoro::Task<QList<LookupValue>> EntityFormDialog::addressStates(QString country)
{
    const EntityFormRecord::EntityListRead read = EntityFormRecord::stateRead(country);
    const Rows rows = co_await readOrNothing(read.action, read.query);
    co_return lookupRows(rows, read.codeKeys, read.labelKeys);
}

QCoro::Task<QList<LookupValue>> EntityFormDialog::addressCities(QString country, QString state)
{
    const EntityFormRecord::EntityListRead read = EntityFormRecord::cityRead(country, state);
    const Rows rows = co_await readOrNothing(read.action, read.query);
    co_return lookupRows(rows, read.codeKeys, read.labelKeys);
}

QCoro::Task<void> EntityFormDialog::executeTab(int tab, QString operation, Row fields)
{
    // A fresh pending state means this call is not tied to an earlier unanswered create. A row
    // dialog passes its own to writeTabRow instead.
    return writeTabRow(tab, std::move(operation), std::move(fields), EntityTabWrites::freshPending());
}

QCoro::Task<void> EntityFormDialog::writeTabRow(int tab, QString operation, Row fields, EntityTabWrites::Pending pending)
{
    const EntityFormTabs::EntityTab &entry = EntityFormTabs::tab(tab);
    const QString word = EntityTabDialogFields::actionWord(operation);
    // Refuses a tab without a section, or an operation without a word, before anything is sent.
    // Being inside a coroutine, the exception reaches whoever awaits the task.
    if (entry.section.isEmpty() || word.isEmpty()) {
        throw QuenzorException(QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("INVALID_REQUEST"));
    }
    QPointer<EntityFormDialog> self(this);
    // The action name is put together from three parts: section "X" and word "Y" give
    // "Entity.X.Y". Everything the write needs is copied in now, before the wait.
    EntityTabWrites::Write write{m_callbacks, entityCode(), QStringLiteral("Entity.") + entry.section + QLatin1Char('.') + word,
                                 std::move(fields), entry.confirmed, isSupplier()};
    QString said;
    try {
        said = co_await EntityTabWrites::send(std::move(write), std::move(pending));
    } catch (const QuenzorException &failure) {
        // Marked for a refusal as well as for a missing answer. openTabDialog uses the mark to
        // read the tab again even when the dialog is then closed without success.
        if (self) {
            m_unsettledTabs.insert(tab);
        }
        if (self && EntityTabWrites::showsStoredRows(failure)) {
            // The clerk is sent to the stored rows: the tab shows them as they now are.
            m_tabRows.remove(tab);
            // C++ allows no co_await inside a catch handler, so the read is started on its own and
            // the failure goes on to the caller without waiting for it.
            TaskRunner::run(this, loadTab(tab));
        }
        throw;
    }
    if (self && !said.isEmpty()) {
        SnackBar::show(this, said, std::chrono::seconds(6));
    }
}

bool EntityFormDialog::isSupplier() const
{
    // The workspace's supplier side decides first; otherwise it is the type in the row as opened,
    // not the one now chosen on the form.
    return m_callbacks.supplierSide || m_row.value(QStringLiteral("Tipo_Entidade")).trimmed() == u"S";
}

QCoro::Task<QList<LookupValue>> EntityFormDialog::brandModels(QString brand)
{
    const Rows rows = co_await m_callbacks.lookup(QStringLiteral("Lookup.Model"), std::move(brand));
    const QStringList codeKeys{QStringLiteral("Codigo_MM"), QStringLiteral("Codigo"), QStringLiteral("Code")};
    const QStringList labelKeys{QStringLiteral("Modelo"), QStringLiteral("Descricao"), QStringLiteral("Description")};
    co_return lookupRows(rows, codeKeys, labelKeys);
}

// Gathers the dialog's lists by field name. A failed read ends the whole gathering, because unlike
// readOrNothing nothing here turns a failure into an empty list.
QCoro::Task<QHash<QString, QList<LookupValue>>> EntityFormDialog::tabDialogLookups(int tab, Row fields, Row row)
{
    using Source = EntityTabDialogFields::EntityTabListRead::Source;
    QPointer<EntityFormDialog> self(this);
    QHash<QString, QList<LookupValue>> out;
    const QList<EntityTabDialogFields::EntityTabListRead> reads = EntityTabDialogFields::listReads(tab, fields, entityCode());
    for (const EntityTabDialogFields::EntityTabListRead &read : reads) {
        QList<LookupValue> items;
        if (read.source == Source::countries) {
            // Reuses the countries already on the record form, with no new request.
            items = m_ficha->list(QStringLiteral("Pais"));
        } else if (read.source == Source::levels) {
            items = {LookupValue{QStringLiteral("8"), QStringLiteral("8")}, LookupValue{QStringLiteral("7"), QStringLiteral("7")}};
        } else if (read.source == Source::models) {
            QCoro::Task<QList<LookupValue>> models = brandModels(read.read.query);
            items = co_await std::move(models);
        } else {
            QCoro::Task<Rows> rows = m_callbacks.lookup(read.read.action, read.read.query);
            const Rows replied = co_await std::move(rows);
            items = lookupRows(replied, read.read.codeKeys, read.read.labelKeys);
        }
        if (!self) {
            // Ends the reads once the editor is gone. openTabDialog catches this, finds its own
            // pointer null and stops without showing anything.
            throw QuenzorException(QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("INVALID_REQUEST"));
        }
        const QString field = read.read.field;
        // The row's present value and its description are passed along with the list, so that
        // withCurrent can take them into account.
        out.insert(field, EntityFormRecord::withCurrent(items, fields.value(field),
                                                        EntityTabDialogFields::listDescription(read, row)));
    }
    co_return out;
}

QCoro::Task<QStringList> EntityFormDialog::variableValues(QString variable)
{
    QCoro::Task<Rows> read = m_callbacks.lookup(QStringLiteral("Lookup.EntityVariableValue"), std::move(variable));
    const Rows rows = co_await std::move(read);
    QStringList out;
    for (const Row &row : rows) {
        const QString value = row.value(QStringLiteral("Descricao"));
        if (!value.isEmpty()) {
            out.append(value);
        }
    }
    co_return out;
}

// Reads the lists, runs the dialog, then refreshes the tab if something was or may have been
// written. A new record is turned away, as it has no sub-records.
QCoro::Task<void> EntityFormDialog::openTabDialog(int tab, Row row)
{
    if (tab < 1 || tab > 8 || m_isNew) {
        co_return;
    }
    QPointer<EntityFormDialog> self(this);
    const Row fields = EntityTabDialogFields::fields(tab, row, entityCode());
    std::optional<QHash<QString, QList<LookupValue>>> lookups;
    try {
        // Any failure leaves lookups without a value, which the check after the handler turns into
        // a message. An empty set of lists still counts as success and opens the dialog.
        QCoro::Task<QHash<QString, QList<LookupValue>>> reading = tabDialogLookups(tab, fields, row);
        lookups = co_await std::move(reading);
    } catch (...) {
        // Said in place of the table below; the dialog cannot offer its lists.
    }
    if (!self) {
        co_return;
    }
    if (!lookups) {
        m_tabError = QStringLiteral("Não foi possível carregar as listas de valores. Tente novamente.");
        refreshTab();
        co_return;
    }
    // Takes away the message of an earlier failed attempt before the dialog opens.
    m_tabError.reset();
    refreshTab();

    JqEntityTabDialogArgs args = EntityTabDialogArgs::build({self, tab, row, fields, m_callbacks.lookup});
    args.lookups = std::move(*lookups);

    QCoro::Task<bool> shown = JqEntityTabDialog::run(this, std::move(args));
    // True when a save or delete went through. Otherwise remove() tells whether the tab was marked
    // unsettled and clears the mark in the same step.
    const bool done = co_await std::move(shown);
    // A write the dialog left without an answer may have been applied since: read again then too.
    if (!self || !(done || m_unsettledTabs.remove(tab))) {
        co_return;
    }
    // Dropping the cache is what makes the following loadTab send a request.
    m_tabRows.remove(tab);
    QCoro::Task<void> reading = loadTab(tab);
    co_await std::move(reading);
    if (self && done && tab == 1) {
        // The contact rows were read again: the old choice may be gone.
        m_methods->clear();
    }
}

std::optional<Row> EntityFormDialog::selectedContact() const
{
    return m_methods->selected();
}

Rows EntityFormDialog::contactMethods() const
{
    return m_methods->methods();
}

bool EntityFormDialog::contactMethodsLoading() const
{
    return m_methods->loading();
}

QCoro::Task<void> EntityFormDialog::selectContact(Row contact)
{
    // The result comes back through the helper's changed signal, which the constructor ties to the
    // contact methods section.
    return m_methods->select(std::move(contact));
}

QCoro::Task<void> EntityFormDialog::openContactMethod(Row method)
{
    return m_methods->open(std::move(method));
}

QCoro::Task<void> EntityFormDialog::chooseEntityFile()
{
    return m_files->choose();
}

QCoro::Task<void> EntityFormDialog::uploadEntityFile()
{
    // The description is read from the header when the upload starts, so text typed after choosing
    // the file is included.
    return m_files->upload(m_tabPanel->fileHeader()->description());
}

QCoro::Task<void> EntityFormDialog::openEntityFile(Row file)
{
    return m_files->open(std::move(file));
}

QString EntityFormDialog::entityMapAddress() const
{
    return EntityMapPanel::postalAddress(*m_ficha);
}
