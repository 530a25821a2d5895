/*
 * Shows a repair's service order: it reads the sheet, takes edits, saves, searches by NIF and
 * prints. The widgets write into m_draft, and showDraft() and refresh() write the draft and the
 * state flags back to them, so a change of state has to end in refresh() to be seen. The slow work
 * runs as coroutines that raise m_loading or m_printing to lock the inputs, and that test after a
 * wait whether the screen still exists. load() first has a save left unanswered decided, and
 * save() sends a held one ahead of the edits. Their failures meet in fail().
 */
#include "repair/order/service_order_screen.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/printing.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_letterhead.h"
#include "repair/order/service_order_pattern.h"
#include "repair/order/service_order_sheet.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ServiceOrderScreenParts {
// The description is a multi-line box outside m_sheet->edits, so filling, editing and printing
// handle it apart, under this name.
const QString descriptionField = QStringLiteral("DescricaoCliente");
} // namespace ServiceOrderScreenParts

ServiceOrderScreen::ServiceOrderScreen(QuenzorService *service, QuenzorSession session, QString repairId,
                                       bool embedded, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_onBack(std::move(onBack))
    , m_repair(std::move(repairId))
{
    using namespace ServiceOrderScreenParts;
    setObjectName(QStringLiteral("serviceOrderScreen"));
    KivoStyle::apply(this);
    setFont(QFont(QStringLiteral("Arial")));
    m_guard = new UnsavedEditsGuard(this, [this] { return m_dirty; });
    m_guard->setLeave([this] {
        m_dirty = false;
        if (m_onBack) {
            m_onBack();
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!embedded) {
        auto *bar = new PageBar(QStringLiteral("Ordem de Serviço"), QStringLiteral("Voltar"),
                                [this] { leave(m_onClose ? m_onClose : m_onBack); }, this);
        bar->setObjectName(QStringLiteral("serviceOrderBar"));
        layout->addWidget(bar);
    }
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    layout->addWidget(m_busy);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("serviceOrderMessage"));
    // Messages can hold text from the back end; as plain text, a "<" in it is shown and not read
    // as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(m_message);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #eeeeee; }"));
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("serviceOrderPage"));
    page->setStyleSheet(QStringLiteral("#serviceOrderPage { background: #eeeeee; }"));
    auto *centre = new QHBoxLayout(page);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_sheet = new ServiceOrderSheet(page);
    m_letterhead = new ServiceOrderLetterhead(m_service, m_session, m_sheet, this);
    column->addWidget(m_sheet);
    auto *buttons = new QWidget(page);
    buttons->setObjectName(QStringLiteral("serviceOrderButtons"));
    buttons->setStyleSheet(QStringLiteral("#serviceOrderButtons { background: white; }"));
    buttons->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(buttons);
    // Keeps its room, so the buttons never move; four lines hold a lost save's instruction whole.
    m_buttonsMessage = new FieldSentenceLine(buttons, 4);
    m_buttonsMessage->setObjectName(QStringLiteral("serviceOrderButtonsMessage"));
    m_buttonsMessage->setTextFormat(Qt::PlainText);
    m_buttonsMessage->setWordWrap(true);
    row->addWidget(m_buttonsMessage, 1);
    m_print = new QPushButton(QStringLiteral("Imprimir"), buttons);
    m_print->setObjectName(QStringLiteral("serviceOrderPrint"));
    m_save = new QPushButton(QStringLiteral("Guardar"), buttons);
    m_save->setObjectName(QStringLiteral("serviceOrderSave"));
    m_back = new QPushButton(QStringLiteral("Voltar ao KIVO"), buttons);
    m_back->setObjectName(QStringLiteral("serviceOrderBack"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    row->addWidget(m_print);
    row->addWidget(m_save);
    row->addWidget(m_back);
    column->addWidget(buttons);
    column->addStretch(1);
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(980);
    holder->setLayout(column);
    centre->addWidget(holder, 1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    for (auto it = m_sheet->edits.cbegin(); it != m_sheet->edits.cend(); ++it) {
        const QString name = it.key();
        // The customer's record and the opening day are shown, never edited: a save would not keep them.
        if (ServiceOrderDraft::readOnlyFields().contains(name)) {
            it.value()->setReadOnly(true);
            if (QToolButton *calendar = m_sheet->calendars.value(name)) {
                calendar->setEnabled(false);
                calendar->hide();
            }
        }
        // textChanged also fires when showDraft() fills the field; m_filling keeps such a fill
        // from counting as an edit.
        connect(it.value(), &QLineEdit::textChanged, this, [this, name](const QString &text) {
            if (!m_filling) {
                m_draft.setText(name, text);
                // The NIF is what search() looks up, so typing one goes into the draft without
                // marking the sheet unsaved.
                if (name != u"NIF") {
                    edited();
                }
            }
        });
    }
    connect(m_sheet->description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) {
            m_draft.setText(descriptionField, m_sheet->description->toPlainText());
            edited();
        }
    });
    for (auto it = m_sheet->calendars.cbegin(); it != m_sheet->calendars.cend(); ++it) {
        const QString name = it.key();
        connect(it.value(), &QToolButton::clicked, this, [this, name] { TaskRunner::run(this, pickDate(name)); });
    }
    // clicked, unlike toggled, is not sent by setChecked(), so refresh() can set the boxes from
    // the draft without marking an edit.
    const auto tick = [this](QCheckBox *box, const QString &field) {
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
            m_draft.values.insert(field, on ? QStringLiteral("1") : QStringLiteral("0"));
            edited();
        });
    };
    tick(m_sheet->counter, QStringLiteral("EntradaBalcao"));
    tick(m_sheet->carrier, QStringLiteral("EntradaTransportadora"));
    connect(m_sheet->pattern, &ServiceOrderPattern::changed, this, [this](const QString &value) {
        m_draft.values.insert(QStringLiteral("PadraoDesbloqueio"), value);
        edited();
    });
    connect(m_sheet->clearPattern, &QPushButton::clicked, this, [this] {
        m_draft.values.insert(QStringLiteral("PadraoDesbloqueio"), QString());
        edited();
    });
    connect(m_sheet->search, &QPushButton::clicked, this, [this] { TaskRunner::run(this, search()); });
    connect(m_sheet->found, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!m_loading) {
            // Copied out of the item now: load() clears the list and the item with it, and the
            // function given to leave() may run later.
            const QString chosen = item->data(Qt::UserRole).toString();
            leave([this, chosen] { TaskRunner::run(this, load(chosen)); });
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    connect(m_print, &QPushButton::clicked, this, [this] { TaskRunner::run(this, print()); });
    connect(m_back, &QPushButton::clicked, this, [this] { leave(m_onBack); });

    showDraft();
    if (m_repair.isEmpty()) {
        m_loading = false;
        refresh();
    } else {
        TaskRunner::run(this, load(m_repair));
    }
}

bool ServiceOrderScreen::isFetchingImages() const
{
    return m_letterhead->isFetchingImages();
}

// Writes the draft into the fields. m_filling has to be lowered again before the clerk can type,
// or what is typed would not reach the draft.
void ServiceOrderScreen::showDraft()
{
    m_filling = true;
    for (auto it = m_sheet->edits.cbegin(); it != m_sheet->edits.cend(); ++it) {
        it.value()->setText(m_draft.text(it.key()));
    }
    m_sheet->description->setPlainText(m_draft.text(ServiceOrderScreenParts::descriptionField));
    m_filling = false;
    m_letterhead->show(m_draft);
    refresh();
}

void ServiceOrderScreen::edited()
{
    m_dirty = true;
    if (m_errorIsRefusal) {
        // Said of a value since mended, it would send the clerk looking for a fault that is gone.
        const ServiceOrderSheet::Refusal refused = m_sheet->firstRefusal(m_draft);
        // With two wrong fields, mending the first moves the sentence on to the second; the error
        // goes once no field is refused.
        m_errorIsRefusal = refused.field != nullptr;
        m_error = m_errorIsRefusal ? std::optional<QString>(refused.sentence + QStringLiteral(" Nada foi guardado."))
                                   : std::nullopt;
    }
    // "guardada" is no longer true of what the sheet shows.
    if (m_notice && !m_error) {
        m_notice.reset();
    }
    refresh();
}

void ServiceOrderScreen::leave(std::function<void()> then)
{
    m_guard->leave([this, then = std::move(then)] {
        // What was not saved is given up: nothing of it is asked about again.
        m_dirty = false;
        if (then) {
            then();
        }
    });
}

void ServiceOrderScreen::refresh()
{
    // An error cleared elsewhere takes its refusal mark with it, or edited() would judge the sheet
    // again and bring a refusal back.
    m_errorIsRefusal = m_errorIsRefusal && m_error.has_value();
    const bool busy = m_loading || m_printing;
    m_busy->setVisible(m_loading);
    const std::optional<QString> shown = m_error ? m_error : m_notice;
    const QString colour = m_error ? QStringLiteral("color: #b3261e;") : QStringLiteral("color: #1e7b34;");
    // One sentence in one place: by the buttons for save and print, at the top for load and
    // search. The other label is emptied so that no old text stays there.
    QLabel *target = m_messageAtButtons ? m_buttonsMessage : m_message;
    QLabel *other = m_messageAtButtons ? m_message : m_buttonsMessage;
    target->setVisible(shown.has_value());
    target->setText(shown.value_or(QString()));
    target->setStyleSheet(colour);
    other->hide();
    other->clear();
    for (QLineEdit *edit : std::as_const(m_sheet->edits)) {
        edit->setEnabled(!busy);
    }
    m_sheet->description->setEnabled(!busy);
    for (QToolButton *calendar : std::as_const(m_sheet->calendars)) {
        calendar->setVisible(!m_printing);
        calendar->setEnabled(!busy);
    }
    m_sheet->search->setVisible(!m_printing);
    m_sheet->search->setEnabled(!busy);
    m_sheet->clearPattern->setVisible(!m_printing);
    m_sheet->clearPattern->setEnabled(!busy);
    m_sheet->found->setVisible(!m_results.isEmpty() && !m_printing);
    m_sheet->found->setEnabled(!m_loading);
    m_sheet->counter->setChecked(m_draft.isTicked(QStringLiteral("EntradaBalcao")));
    m_sheet->carrier->setChecked(m_draft.isTicked(QStringLiteral("EntradaTransportadora")));
    m_sheet->counter->setEnabled(!busy);
    m_sheet->carrier->setEnabled(!busy);
    m_sheet->pattern->setValue(m_draft.values.value(QStringLiteral("PadraoDesbloqueio")));
    m_sheet->pattern->setEnabled(!busy);
    for (QPushButton *button : {m_print, m_save, m_back}) {
        button->setEnabled(!busy);
    }
}

// Common end of the failed operations. Both busy flags are lowered here, as the coroutine that
// raised them broke off before doing so; without it the sheet would stay locked.
void ServiceOrderScreen::fail(const std::exception_ptr &error)
{
    m_errorIsRefusal = false;
    m_loading = false;
    m_printing = false;
    try {
        // Thrown again to sort it by type: a QuenzorException is described to the clerk, while
        // others, such as the std::runtime_error of ServiceOrderPrint::pdf(), get the general
        // sentence.
        std::rethrow_exception(error);
    } catch (const QuenzorException &) {
        m_error = OfficeFailureText::describe(std::current_exception());
    } catch (...) {
        m_error = QStringLiteral("Não foi possível concluir a operação da Ordem de Serviço.");
    }
    refresh();
}

// Reads a repair's sheet, has a kept save of it decided, then shows the result. `repair` is taken
// by value, as it must last across the waits.
QCoro::Task<void> ServiceOrderScreen::load(QString repair)
{
    m_messageAtButtons = false;
    m_loading = true;
    m_error.reset();
    m_notice.reset();
    refresh();
    // Goes null when the screen is deleted. It is tested after a wait and before a member is
    // touched, as `this` may be gone by then.
    QPointer<ServiceOrderScreen> self(this);
    const QuenzorSession session = m_session;
    std::exception_ptr failure;
    try {
        const Row fields{{QStringLiteral("Reparacao"), repair}};
        const QString operation = QStringLiteral("Order.Read");
        const QList<Rows> sets = co_await m_service->kivo(session, operation, fields);
        if (!self) {
            co_return;
        }
        std::optional<Row> found;
        for (const Rows &set : sets) {
            for (const Row &row : set) {
                // A row of another company is passed over, while a row without the field is
                // accepted; of several that fit, the first is shown.
                const bool ownCompany =
                    !row.contains(QStringLiteral("Empresa")) || row.value(QStringLiteral("Empresa")) == session.company;
                if (!found && row.value(QStringLiteral("Reparacao")) == repair && ownCompany) {
                    found = row;
                }
            }
        }
        if (!found) {
            throw QuenzorException(QStringLiteral("Ordem de Serviço não encontrada."), QStringLiteral("SERVICE_ERROR"));
        }
        // Changed after the row is found, so a failed read leaves the earlier draft and search
        // results in place.
        m_repair = repair;
        m_dirty = false;
        m_draft = ServiceOrderDraft::fromRow(*found);
        m_results.clear();
        m_sheet->found->clear();
        // A save of this sheet left unanswered goes again under its id before anything else,
        // settled by its answer; the sheet is then read again to show it.
        const ServiceOrderKeptSave kept = co_await ServiceOrderSave::decideKept(m_service, session, repair);
        if (!self) {
            co_return;
        }
        m_held = kept.held;
        if (kept.record) {
            m_draft = ServiceOrderDraft::fromRow(*kept.record);
        }
        // Laid over last, as the sheet must show what "Guardar" would send again and not what is
        // stored.
        if (kept.showSent && m_held) {
            ServiceOrderSave::showKept(m_draft, m_held->fields);
        }
        m_loading = false;
        if (!kept.sentence.isEmpty()) {
            // A refusal or a save still open is shown as an error; a save that turned out to be
            // applied is shown as a notice.
            if (kept.refused || m_held) {
                m_error = kept.sentence;
            } else {
                m_notice = kept.sentence;
            }
        }
        showDraft();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        fail(failure);
    }
}

// Checks the sheet, sends it through ServiceOrderSave::send() and takes over the outcome. A sheet
// that fails a check is not sent, and its draft stays as it was.
QCoro::Task<void> ServiceOrderScreen::save()
{
    m_errorIsRefusal = false;
    m_messageAtButtons = true;
    if (const ServiceOrderSheet::Refusal refused = m_sheet->showRefusals(m_draft); refused.field) {
        // The reason is said by the button too, so the page stays where it was clicked: a second
        // click at the same spot finds Guardar again. The wrong field gets the cursor all the same
        // (focusing it does not scroll the page; only Tab does).
        refused.field->setFocus(Qt::OtherFocusReason);
        m_notice.reset();
        m_error = refused.sentence + QStringLiteral(" Nada foi guardado.");
        // Marks the sentence as one that edited() may judge again; an error from the back end
        // stays while the clerk types.
        m_errorIsRefusal = true;
        refresh();
        co_return;
    }
    if (m_repair.isEmpty() || m_draft.values.isEmpty()) {
        m_error = QStringLiteral("Abra uma reparação antes de guardar a Ordem de Serviço.");
        refresh();
        co_return;
    }
    // Locks the inputs through refresh(), so nothing can be typed into the sheet while the save is
    // under way and m_dirty can be cleared truthfully at the end.
    m_loading = true;
    m_error.reset();
    m_notice.reset();
    refresh();
    QPointer<ServiceOrderScreen> self(this);
    ServiceOrderSaveRequest request;
    request.service = m_service;
    request.session = m_session;
    request.repair = m_repair;
    request.fields = m_draft.saveFields(m_repair);
    // A null stamp tells send() to leave the field out. When the sheet was read with the field, a
    // null value is therefore turned into a non-null one, and the stamp is sent.
    if (m_draft.values.contains(QStringLiteral("Alterado"))) {
        request.stamp = m_draft.values.value(QStringLiteral("Alterado"));
        request.stamp = request.stamp.isNull() ? QStringLiteral("") : request.stamp;
    }
    request.held = m_held;
    request.screen = self;
    // `this` is captured bare, which holds because send() tests request.screen right before the
    // call.
    request.answered = [this] { m_held.reset(); };
    const ServiceOrderSaveOutcome outcome = co_await ServiceOrderSave::send(std::move(request));
    if (!self) {
        co_return;
    }
    if (outcome.failure) {
        // Failed for certain, the save is dropped and the sheet goes under a new id next time;
        // possibly applied, it is held, to go first under its own id.
        m_held = outcome.unanswered ? outcome.sent : std::nullopt;
        // Kept, it is offered again at the next opening: leaving loses nothing to ask about.
        m_dirty = m_dirty && !(outcome.unanswered && outcome.notKept.isEmpty() && !outcome.editFollows);
        fail(outcome.failure);
        if (outcome.unanswered && !outcome.notKept.isEmpty()) {
            m_error = m_error.value_or(QString()) + QLatin1Char(' ') + outcome.notKept;
            refresh();
        }
        co_return;
    }
    m_loading = false;
    m_dirty = false;
    // The next save is a change of this one.
    if (!outcome.stamp.isNull()) {
        // Without this the next save from the open sheet would carry the stamp from before this
        // one and be refused.
        m_draft.values.insert(QStringLiteral("Alterado"), outcome.stamp);
    }
    m_notice = QStringLiteral("Ordem de Serviço guardada.");
    refresh();
}

// Finds repairs by the customer's NIF in two steps: the entities with that NIF, then their
// repairs. One hit is opened at once, several are listed, and none gives a notice.
QCoro::Task<void> ServiceOrderScreen::search()
{
    m_errorIsRefusal = false;
    m_messageAtButtons = false;
    const QString nif = ServiceOrderDraft::normalizeNif(m_draft.text(QStringLiteral("NIF")));
    if (nif.isEmpty()) {
        m_error = QStringLiteral("Informe o NIF para pesquisar.");
        refresh();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    m_notice.reset();
    m_results.clear();
    m_sheet->found->clear();
    refresh();
    QPointer<ServiceOrderScreen> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    std::exception_ptr failure;
    try {
        const QString action = QStringLiteral("Entity.Query");
        const QString operation = QStringLiteral("Query");
        const Rows entities = co_await service->query(session, action, nif);
        ServiceOrderSearchMerge merge(session.company);
        for (const Row &entity : entities) {
            // Stands at the head of the loop, so it covers the first query and the request of the
            // round before; the last round is covered by the test after the loop.
            if (!self) {
                co_return;
            }
            const QString code = ServiceOrderDraft::entityCode(entity);
            // An entity counts when its own NIF equals the one asked for; without a code its
            // repairs could not be asked for.
            if (ServiceOrderDraft::nifOf(entity) != nif || code.isEmpty()) {
                continue;
            }
            const Row fields{{QStringLiteral("Entidade"), code}, {QStringLiteral("KIVO"), QStringLiteral("0")},
                             {QStringLiteral("Filtro"), QStringLiteral("%")},  {QStringLiteral("Estado"), QStringLiteral("%")},
                             {QStringLiteral("Fechado"), QStringLiteral("%")}, {QStringLiteral("Aberto"), QStringLiteral("%")}};
            const QList<Rows> sets = co_await service->kivo(session, operation, fields);
            for (const Rows &set : sets) {
                merge.add(code, set);
            }
        }
        if (!self) {
            co_return;
        }
        const Rows found = merge.result();
        if (found.size() == 1) {
            const QString only = ServiceOrderDraft::repairKey(found.first());
            co_await load(only);
            co_return;
        }
        // The list is cut at 20: of 35 repairs the first 20 are shown, and of 7 all 7.
        m_results = found.mid(0, 20);
        for (const Row &row : std::as_const(m_results)) {
            auto *item = new QListWidgetItem(ServiceOrderDraft::foundLine(row), m_sheet->found);
            item->setData(Qt::UserRole, ServiceOrderDraft::repairKey(row));
        }
        m_loading = false;
        if (m_results.isEmpty()) {
            m_notice = QStringLiteral("Nenhuma reparação encontrada para este NIF.");
        }
        refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        fail(failure);
    }
}

// `field` must be a key of m_sheet->edits, as the edit is used without a test for null; the
// calendar buttons pass the name they are stored under.
QCoro::Task<void> ServiceOrderScreen::pickDate(QString field)
{
    QLineEdit *edit = m_sheet->edits.value(field);
    const QDate initial = ServiceOrderDraft::readDate(edit->text()).value_or(QDate::currentDate());
    QPointer<ServiceOrderScreen> self(this);
    const QDate first(1900, 1, 1);
    const QDate last(2200, 1, 1);
    // The `::` picks the free function; the bare name would find this member.
    const std::optional<QDate> chosen = co_await ::pickDate(this, initial, first, last);
    if (self && chosen) {
        // Setting the text fires textChanged, which puts the date into the draft and marks the
        // edit; 3 April 2031 goes in as "03/04/2031".
        edit->setText(chosen->toString(QStringLiteral("dd/MM/yyyy")));
    }
}

// Repair 4711 gives "Ordem-Servico-4711.pdf"; without a repair the name is
// "Ordem-Servico-ficha.pdf".
QString ServiceOrderScreen::documentName(const QString &repair)
{
    return QStringLiteral("Ordem-Servico-") + (repair.isEmpty() ? QStringLiteral("ficha") : repair)
         + QStringLiteral(".pdf");
}

// Takes the values from the widgets, so the paper matches the screen. `header` and `footer` point
// to documents that belong to the sheet: the result must be used before those change or go away,
// as print() does by drawing before its first wait.
ServiceOrderPrintout ServiceOrderScreen::printout() const
{
    ServiceOrderPrintout out;
    for (auto it = m_sheet->edits.cbegin(); it != m_sheet->edits.cend(); ++it) {
        out.fields.insert(it.key(), it.value()->text());
    }
    out.fields.insert(ServiceOrderScreenParts::descriptionField, m_sheet->description->toPlainText());
    out.counter = m_sheet->counter->isChecked();
    out.carrier = m_sheet->carrier->isChecked();
    // Handed over in clear; the masking is left to the drawing of the PDF.
    out.pattern = m_sheet->pattern->value();
    // The label holds one condition a line; an empty label still gives a list of one empty string.
    out.conditions = m_sheet->conditions->text().split(QLatin1Char('\n'));
    out.companyName = m_letterhead->companyName(m_draft);
    out.header = m_sheet->header->document();
    out.footer = m_sheet->footer->document();
    return out;
}

// Draws the sheet to a PDF and hands it to the printing plugin. What is printed is the sheet as
// shown, saved or not, and m_dirty stays as it was.
QCoro::Task<void> ServiceOrderScreen::print()
{
    m_messageAtButtons = true;
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    m_printing = true;
    m_error.reset();
    refresh();
    QPointer<ServiceOrderScreen> self(this);
    std::exception_ptr failure;
    try {
        // Drawn from the sheet's values, as text and lines at the printer's resolution.
        const QByteArray pdf = ServiceOrderPrint::pdf(printout());
        const QString name = documentName(m_repair);
        co_await plugin<Printing>().printPdf(pdf, name);
        if (!self) {
            co_return;
        }
        m_printing = false;
        refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        fail(failure);
    }
}
