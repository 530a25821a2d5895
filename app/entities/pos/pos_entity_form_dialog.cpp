/*
 * Builds the customer editor and runs its reads, tax number check and save as coroutines around
 * one record panel, which holds the field texts. Page 0 shows that panel; the other tabs share a
 * second panel on page 1. Opening the form reads the start lists and then the states of the
 * current country, while cities follow when a state is chosen or a reload is asked for. Since the
 * operator can type or close the form during a read, each coroutine tests after its wait that the
 * form still exists, and the dependent reads also test that their inputs are unchanged. The tax
 * number check runs only for a new customer and can block its save.
 */
#include "entities/pos/pos_entity_form_dialog.h"

#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_text.h"
#include "core/texts/tax_id_name.h"
#include "entities/pos/pos_entity_labels.h"
#include "entities/pos/pos_entity_record.h"
#include "entities/pos/pos_entity_record_panel.h"
#include "entities/pos/pos_entity_tab_panel.h"
#include "platform/errors/state_error.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/protocol/entity_tax_id_service.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The exception is rethrown so that its type can be told: a `StateError` already carries the text
// to show, anything else goes through the general error wording. `error` must hold an exception.
QString entityFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StateError &e) {
        return e.message();
    } catch (...) {
        return QuenzorErrorText::forDisplay(std::current_exception());
    }
}

} // namespace

const QList<int> &PosEntityFormDialog::tabNumbers()
{
    // The position in this list is the index in the tab bar, the value is the number given to the
    // tab panel: index 4 stands for tab 8. The order and length must match `tabKeys` in the
    // constructor.
    static const QList<int> tabs{0, 1, 2, 3, 8, 9};
    return tabs;
}

PosEntityFormDialog::PosEntityFormDialog(PosEntityFormArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_taxIdService(std::make_unique<EntityTaxIdService>())
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(label(m_args.isNew ? QStringLiteral("createEntity") : QStringLiteral("editEntity")), this);
    title->setObjectName(QStringLiteral("pos-entity-form-title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    title->setAlignment(Qt::AlignRight);
    layout->addWidget(title);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("pos-entity-tabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->setMinimumHeight(40);
    const QStringList tabKeys{QStringLiteral("record"), QStringLiteral("contacts"), QStringLiteral("addresses"),
                              QStringLiteral("brandModel"), QStringLiteral("prices"), QStringLiteral("maps")};
    for (int i = 0; i < tabKeys.size(); ++i) {
        m_tabBar->addTab(label(tabKeys.at(i)));
        // For a new customer only the first tab can be opened.
        m_tabBar->setTabEnabled(i, i == 0 || !m_args.isNew);
    }
    // `tabBarClicked` reports clicks only, so the `setCurrentIndex` in `selectTab` does not call
    // back into this handler. It gives -1 for a click beside the tabs, hence the range test.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && m_tabBar->isTabEnabled(index)) {
            selectTab(tabNumbers().at(index));
        }
    });
    layout->addWidget(m_tabBar);

    // Created without a parent because `setWidget` below hands its ownership to the scroll area.
    m_record = new PosEntityRecordPanel(m_args.record, m_args.isNew, [this](QString key) { return label(key); });
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_record);
    // The code and the country list are passed as callbacks into the record panel, so the tabs
    // read what it holds at the time of the call and not what the form was opened with.
    m_tabs = new PosEntityTabPanel(
        {m_args.record, m_args.isNew, m_args.onLookup, m_args.onExecute,
         [this] { return m_record->text(QStringLiteral("Entidade")); },
         [this] { return m_record->list(QStringLiteral("Pais")); }, [this](QString key) { return label(key); }},
        this);
    m_pages = new QStackedWidget(this);
    // The order of these two calls matters: `selectTab` addresses the record as page 0 and the
    // shared tab panel as page 1.
    m_pages->addWidget(scroll);
    m_pages->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("✕ ") + label(QStringLiteral("back")), this);
    m_back->setObjectName(QStringLiteral("pos-entity-form-back"));
    m_save = new QPushButton(label(m_args.isNew ? QStringLiteral("createCustomer") : QStringLiteral("editCustomer")),
                             this);
    m_save->setObjectName(QStringLiteral("pos-entity-form-save"));
    m_save->setDefault(true);
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_save, 1);
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_args.onClose) {
            m_args.onClose();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });

    connect(m_record, &PosEntityRecordPanel::countryChosen, this, &PosEntityFormDialog::countryChosen);
    connect(m_record, &PosEntityRecordPanel::stateChosen, this,
            [this] { TaskRunner::run(this, loadCities()); });
    // States and cities can be re-read alone. A reload of any other field repeats all the start
    // lists, and the states after them.
    connect(m_record, &PosEntityRecordPanel::reloadRequested, this, [this](const QString &field) {
        if (field == u"Estado") {
            TaskRunner::run(this, loadStates());
        } else if (field == u"Municipio") {
            TaskRunner::run(this, loadCities());
        } else {
            TaskRunner::run(this, loadLookups());
        }
    });
    connect(m_record, &PosEntityRecordPanel::privateTicked, this,
            [this] { SnackBar::show(this, PosText::of(this).ui(QStringLiteral("originalButtonPending"))); });
    // An existing customer gets none of these connections, so its tax number is not checked and
    // its postal code is not split while typing.
    if (m_args.isNew) {
        connect(m_record, &PosEntityRecordPanel::postalEdited, this, &PosEntityFormDialog::splitPostalOverflow);
        connect(m_record, &PosEntityRecordPanel::taxIdEdited, this, &PosEntityFormDialog::taxIdEdited);
        connect(m_record, &PosEntityRecordPanel::taxIdLeft, this, [this] { TaskRunner::run(this, checkTaxId()); });
    }
    // Started last, because the load writes into the record panel straight away.
    TaskRunner::run(this, loadLookups());
}

PosEntityFormDialog::~PosEntityFormDialog() = default;

// Labels come from three sources: the tax number's name depends on the company's country,
// "keptOnServer" is a general interface text, and the rest are looked up in the customer editor's
// own table.
QString PosEntityFormDialog::label(const QString &key) const
{
    if (key == u"taxIdLabel") {
        return TaxIdName::of(PosText::of(this), m_args.companyCountry);
    }
    if (key == u"keptOnServer") {
        return PosText::of(this).ui(key);
    }
    return PosEntityLabels::jqText(this, key);
}

void PosEntityFormDialog::selectTab(int tab)
{
    // An unknown number falls back to the record; 5, for example, is not in the list and becomes
    // 0. A known one such as 8 selects bar index 4 and page 1.
    if (!tabNumbers().contains(tab)) {
        tab = 0;
    }
    m_selectedTab = tab;
    m_tabBar->setCurrentIndex(int(tabNumbers().indexOf(tab)));
    m_pages->setCurrentIndex(tab == 0 ? 0 : 1);
    if (tab > 0) {
        m_tabs->show(tab);
    }
}

// Reads the start lists one after another and fills the panel only once all have been answered or
// have failed, then goes on to the states, which depend on the country.
QCoro::Task<void> PosEntityFormDialog::loadLookups()
{
    QPointer<PosEntityFormDialog> self(this);
    m_lookupsLoading = true;
    m_record->setLookupsLoading(true);
    QList<QList<LookupValue>> lists;
    for (const PosEntityRecord::ListRead &listRead : PosEntityRecord::startLookups()) {
        Rows rows;
        try {
            rows = co_await m_args.onLookup(listRead.action, listRead.query);
        } catch (...) {
            // A list that cannot be read keeps only the current value; its button retries.
        }
        if (!self) {
            co_return;
        }
        // A failed read appends a list too, parsed from no rows. This keeps `lists` in step with
        // `startLookups`, since the loop below pairs them by index.
        lists.append(PosEntityRecord::parseLookup(rows, listRead.codeKeys, listRead.labelKeys));
    }
    for (qsizetype i = 0; i < lists.size(); ++i) {
        m_record->setList(PosEntityRecord::startLookups().at(i).field, lists.at(i));
    }
    m_lookupsLoading = false;
    m_record->setLookupsLoading(false);
    co_await loadStates();
}

QCoro::Task<void> PosEntityFormDialog::loadStates()
{
    QPointer<PosEntityFormDialog> self(this);
    const QString country = m_record->text(QStringLiteral("Pais")).trimmed();
    // Without a country there is nothing to ask for, and the present state list stays as it is.
    if (country.isEmpty()) {
        co_return;
    }
    const PosEntityRecord::ListRead listRead = PosEntityRecord::stateLookup(country);
    Rows rows;
    try {
        rows = co_await m_args.onLookup(listRead.action, listRead.query);
    } catch (...) {
    }
    // The operator may have chosen another country during the read. If "PT" was asked for and the
    // field now says "ES", this answer is dropped so that it cannot overwrite the list for "ES".
    if (!self || m_record->text(QStringLiteral("Pais")).trimmed() != country) {
        co_return;
    }
    m_record->setList(listRead.field, PosEntityRecord::parseLookup(rows, listRead.codeKeys, listRead.labelKeys));
}

QCoro::Task<void> PosEntityFormDialog::loadCities()
{
    QPointer<PosEntityFormDialog> self(this);
    const QString country = m_record->text(QStringLiteral("Pais")).trimmed();
    const QString state = m_record->text(QStringLiteral("Estado")).trimmed();
    if (country.isEmpty() || state.isEmpty()) {
        co_return;
    }
    const PosEntityRecord::ListRead listRead = PosEntityRecord::cityLookup(country, state);
    Rows rows;
    try {
        rows = co_await m_args.onLookup(listRead.action, listRead.query);
    } catch (...) {
    }
    // Both inputs must still match, because a city list belongs to one country and state together.
    if (!self || m_record->text(QStringLiteral("Pais")).trimmed() != country
        || m_record->text(QStringLiteral("Estado")).trimmed() != state) {
        co_return;
    }
    m_record->setList(listRead.field, PosEntityRecord::parseLookup(rows, listRead.codeKeys, listRead.labelKeys));
}

// Checks the tax number of a new customer, validates the panel, then locks the form while `onSave`
// runs. A refusal is shown in a snack bar and the form is unlocked with its texts intact, so the
// operator can correct them and try again.
QCoro::Task<void> PosEntityFormDialog::save()
{
    if (m_saving) {
        co_return;
    }
    QPointer<PosEntityFormDialog> self(this);
    if (m_args.isNew) {
        // Run again here because the tax field may not have been left since its last edit. Only an
        // invalid number sets `m_taxIdError`; one that is merely not registered does not stop the
        // save.
        co_await checkTaxId();
        if (!self || !m_taxIdError.isEmpty()) {
            co_return;
        }
    }
    // Comes before the locking below, so a failed validation leaves the buttons usable.
    if (!m_record->validate()) {
        co_return;
    }
    m_saving = true;
    m_record->setSaving(true);
    m_back->setEnabled(false);
    m_save->setEnabled(false);
    PosEntityRecord::Draft draft;
    draft.texts = m_record->texts();
    draft.isNew = m_args.isNew;
    draft.type = m_record->type();
    draft.active = m_record->active();
    draft.isPrivate = m_record->isPrivate();
    Row values = PosEntityRecord::values(draft);
    try {
        co_await m_args.onSave(std::move(values));
    } catch (...) {
        // The text is shown only while the form exists, since the snack bar needs it as its
        // context.
        if (self) {
            SnackBar::show(this, entityFailureText(std::current_exception()));
        }
    }
    // The page's callback may have closed and destroyed the form. If it is still there, it is
    // unlocked after success and failure alike.
    if (!self) {
        co_return;
    }
    m_saving = false;
    m_record->setSaving(false);
    m_back->setEnabled(true);
    m_save->setEnabled(true);
}

QCoro::Task<void> PosEntityFormDialog::checkTaxId()
{
    if (!m_args.isNew) {
        co_return;
    }
    QPointer<PosEntityFormDialog> self(this);
    const QString country = m_record->text(QStringLiteral("Pais")).trimmed();
    const QString taxId = m_record->text(QStringLiteral("Contribuinte")).trimmed();
    // Raised before the early returns, so that even an emptied or locally invalid number makes an
    // older check still waiting for its answer stale.
    const int seq = ++m_taxIdCheckSeq;
    const QString invalidText = PosText::of(this).ui(QStringLiteral("taxIdInvalid"));
    if (taxId.isEmpty()) {
        m_taxIdError.clear();
        m_record->setTaxIdError({});
        co_return;
    }
    // Only a definite local `invalid` ends here without asking the service; every other local
    // result goes on to it.
    if (EntityTaxIdService::locallyValid(country, taxId) == EntityTaxIdService::LocalCheck::invalid) {
        m_taxIdError = invalidText;
        m_record->setTaxIdError(m_taxIdError);
        co_return;
    }
    m_checkingTaxId = true;
    m_record->setCheckingTaxId(true);
    m_taxIdError.clear();
    m_record->setTaxIdError({});
    const EntityTaxIdResult result = co_await m_taxIdService->validate(country, taxId);
    // If check 3 is waiting and an edit raises the counter to 4, the answer to 3 is ignored. It
    // also leaves the checking mark alone, because whatever raised the counter has already cleared
    // it or is running a check of its own.
    if (!self || seq != m_taxIdCheckSeq || m_record->text(QStringLiteral("Pais")).trimmed() != country
        || m_record->text(QStringLiteral("Contribuinte")).trimmed() != taxId) {
        co_return;
    }
    m_checkingTaxId = false;
    m_record->setCheckingTaxId(false);
    const QString code = EntityTaxIdService::countryCode(country);
    if (result.status == EntityTaxIdStatus::invalid) {
        m_taxIdError = invalidText;
        m_record->setTaxIdError(m_taxIdError);
    } else if (result.status == EntityTaxIdStatus::checked && EntityTaxIdService::inEuSet(code)
               && taxId != u"999999990" && taxId != u"999999999") {
        // Reached only for a checked number of a country in the EU set, and not for the two
        // literal numbers excluded above: those get no note and no filled-in name or address.
        const QString notes = m_record->text(QStringLiteral("Observacoes"));
        const QString withNote = PosEntityRecord::withViesNote(notes, PosEntityRecord::viesNote(PosText::of(this), country, taxId));
        // The text is written only when the note changed it, which spares the panel a needless
        // update.
        if (withNote != notes) {
            m_record->setText(QStringLiteral("Observacoes"), withNote);
        }
        // The service's name and address fill blank fields only, so what the operator typed is
        // kept.
        if (m_record->text(QStringLiteral("Nome")).trimmed().isEmpty() && !result.name.isEmpty()) {
            m_record->setText(QStringLiteral("Nome"), result.name);
        }
        if (m_record->text(QStringLiteral("Morada1")).trimmed().isEmpty() && !result.address.isEmpty()) {
            m_record->setText(QStringLiteral("Morada1"), result.address);
        }
    }
    // Not an error: the operator is told for four seconds, and `m_taxIdError` stays empty.
    if (result.status == EntityTaxIdStatus::notRegistered) {
        SnackBar::show(this, PosText::of(this).ui(QStringLiteral("viesNotRegistered")), std::chrono::seconds(4));
    }
}

// Undoes what a check left behind once the number or the country changes. The note has to go
// because it was made for the earlier pair, and the raised counter makes a running check drop its
// answer. A filled-in name or address stays.
void PosEntityFormDialog::makeTaxIdCheckObsolete()
{
    m_record->setText(QStringLiteral("Observacoes"),
                      PosEntityRecord::withoutViesNote(m_record->text(QStringLiteral("Observacoes"))));
    ++m_taxIdCheckSeq;
    m_checkingTaxId = false;
    m_record->setCheckingTaxId(false);
    m_taxIdError.clear();
    m_record->setTaxIdError({});
}

void PosEntityFormDialog::countryChosen()
{
    // An existing customer keeps its notes untouched here, as no check runs that could write the
    // note again.
    if (m_args.isNew) {
        makeTaxIdCheckObsolete();
    }
    TaskRunner::run(this, loadStates());
}

void PosEntityFormDialog::taxIdEdited()
{
    makeTaxIdCheckObsolete();
}

void PosEntityFormDialog::splitPostalOverflow()
{
    // Stops a nested call in case the writes below are themselves reported as edits. Between the
    // two, the code is already shortened while the description is still the old one, and splitting
    // that half-updated pair could damage the text.
    if (m_splittingPostal) {
        return;
    }
    const auto split = PosEntityRecord::splitPostal(m_record->text(QStringLiteral("Codigo_Postal")),
                                                    m_record->text(QStringLiteral("Descricao_Postal")));
    // No split means the code fits as it stands, and neither field is written.
    if (!split) {
        return;
    }
    m_splittingPostal = true;
    m_record->setText(QStringLiteral("Codigo_Postal"), split->first);
    m_record->setText(QStringLiteral("Descricao_Postal"), split->second);
    m_splittingPostal = false;
}
