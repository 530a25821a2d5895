/*
 * One repair is shown here as sections chosen by chips: most are read by load() and shown as field
 * blocks or a table, while the order section is a separate sheet on its own page. chooseChip()
 * sets the section, load() reads it into m_rows, then refresh() updates the controls and
 * showContent() the body. Edits go through a contract dialog in edit(), which always ends by
 * loading again while the page exists. m_header gathers the repair's general fields and fills the
 * forms. Reads carry tickets and each coroutine checks that the page still exists after waiting,
 * so late answers are dropped.
 */
#include "repair/repairs/kivo_repair_screen.h"

#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/workspace_extensions.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/order/service_order_screen.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_repair_details.h"
#include "repair/repairs/kivo_repair_table_model.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// The values are indexes into m_pages, so they must match the order in which the constructor adds
// the pages.
enum Page { mainPage = 0, orderPage = 1 };
// Indexes into m_content, in the order buildMain() adds its widgets; a widget added between them
// would shift the ones after it.
enum Content { detailsContent = 0, emptyContent = 1, tableContent = 2, nothingContent = 3 };
} // namespace

// The list's row becomes the first m_header, so forms have values to start from even before the
// general data is read. Both pages are built before refresh() and showContent(), which use their
// widgets without testing them.
KivoRepairScreen::KivoRepairScreen(QuenzorService *service, QuenzorSession session, QString repairId, Row row,
                                   KivoContracts contracts, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_repairId(std::move(repairId))
    , m_contracts(std::move(contracts))
    , m_header(std::move(row))
{
    setObjectName(QStringLiteral("kivoRepairScreen"));
    KivoStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildMain());
    m_pages->addWidget(buildOrderPage());
    layout->addWidget(m_pages);
    refresh();
    showContent();
    TaskRunner::run(this, load());
}

// Creates the widgets that refresh() and showContent() later only show, hide or fill. One button,
// one table and one details widget serve all the sections, so what they hold depends on m_chip.
QWidget *KivoRepairScreen::buildMain()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBar(page));

    auto *body = new QWidget(page);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceS, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceS);
    column->addWidget(buildChips(body));

    m_busy = new QProgressBar(body);
    m_busy->setObjectName(QStringLiteral("kivoRepairBusy"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    column->addWidget(m_busy);
    // Two lines kept for the reason, so the buttons under it stay where they were clicked.
    m_errorLabel = new FieldSentenceLine(body, 2);
    m_errorLabel->setObjectName(QStringLiteral("kivoRepairError"));
    column->addWidget(m_errorLabel);
    m_doneLabel = new QLabel(body);
    m_doneLabel->setObjectName(QStringLiteral("kivoRepairDone"));
    m_doneLabel->setTextFormat(Qt::PlainText);
    m_doneLabel->setWordWrap(true);
    m_doneLabel->hide();
    column->addWidget(m_doneLabel);

    m_button = new QPushButton(body);
    m_button->setObjectName(QStringLiteral("kivoRepairSectionButton"));
    KivoStyle::setKind(m_button, KivoStyle::Kind::filledButton);
    // The section is looked up at the click and not here, because the same button stands for a
    // different write under each chip.
    connect(m_button, &QPushButton::clicked, this,
            [this] { startEdit(KivoRepairSections::section(m_chip).button); });
    column->addWidget(m_button, 0, Qt::AlignLeft);

    m_content = new QStackedWidget(body);
    auto *detailsScroll = new QScrollArea(m_content);
    detailsScroll->setObjectName(QStringLiteral("kivoRepairDetailsScroll"));
    // The details widget follows the width of the scroll area and works out its columns from it,
    // so it reflows when the window changes instead of scrolling sideways.
    detailsScroll->setWidgetResizable(true);
    detailsScroll->setFrameShape(QFrame::NoFrame);
    detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_details = new KivoRepairDetails(detailsScroll);
    detailsScroll->setWidget(m_details);
    m_details->setAutoFillBackground(false); // the page's own background shows through
    m_content->addWidget(detailsScroll);

    m_empty = new QLabel(QStringLiteral("Sem registos."), m_content);
    m_empty->setObjectName(QStringLiteral("kivoRepairEmpty"));
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->addWidget(m_empty);

    m_model = new KivoRepairTableModel(this);
    m_table = new QTableView(m_content);
    m_table->setObjectName(QStringLiteral("kivoRepairTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultSectionSize(170);
    m_table->setAlternatingRowColors(true);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Only actions are changed row by row.
        if (index.isValid() && m_chip == KivoRepairSections::actions && index.row() < m_model->rowCount()) {
            // The clicked record goes along so that the form opens with that action's values; the
            // section button and the commands menu pass no row.
            startEdit(KivoRepairSections::actionEdit(), m_model->recordAt(index.row()));
        }
    });
    m_content->addWidget(m_table);
    // The blank page behind nothingContent, shown while a section without rows is still loading;
    // it must stay the fourth one added.
    m_content->addWidget(new QWidget(m_content));
    column->addWidget(m_content, 1);
    layout->addWidget(body, 1);
    return page;
}

// The title with its back arrow takes the spare width, and the commands menu and the refresh
// button stand to its right. The menu's entries come from KivoRepairSections::commands(), so a new
// command needs no change here.
QWidget *KivoRepairScreen::buildBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, KivoStyle::spaceL, 0);
    auto *title = new PageBar(QStringLiteral("Reparação ") + m_repairId, QStringLiteral("Voltar"),
                              [this] { closePage(); }, bar);
    title->setObjectName(QStringLiteral("kivoRepairBar"));
    layout->addWidget(title, 1);

    auto *commands = new QToolButton(bar);
    commands->setObjectName(QStringLiteral("kivoRepairCommands"));
    commands->setText(QStringLiteral("⋮"));
    QFont font = commands->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    commands->setFont(font);
    commands->setToolTip(QStringLiteral("Comandos"));
    commands->setAccessibleName(QStringLiteral("Comandos"));
    commands->setAutoRaise(true);
    commands->setPopupMode(QToolButton::InstantPopup);
    // Hides the small arrow Qt adds to a button with a menu, as the "⋮" already stands for one.
    commands->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(commands);
    menu->setObjectName(QStringLiteral("kivoRepairCommandsMenu"));
    for (const KivoRepairSections::Write &write : KivoRepairSections::commands()) {
        QAction *entry = menu->addAction(write.title);
        // The write is captured by value: the entry is triggered long after the loop's reference
        // has gone.
        connect(entry, &QAction::triggered, this, [this, write] { startEdit(write); });
    }
    commands->setMenu(menu);
    layout->addWidget(commands);

    m_refresh = new QToolButton(bar);
    m_refresh->setObjectName(QStringLiteral("kivoRepairRefresh"));
    m_refresh->setIcon(KivoIcons::refresh(KivoStyle::onSurfaceVariant()));
    m_refresh->setToolTip(QStringLiteral("Atualizar"));
    m_refresh->setAccessibleName(QStringLiteral("Atualizar"));
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, [this] { TaskRunner::run(this, load()); });
    layout->addWidget(m_refresh);
    return bar;
}

// The chips sit in their own scroll area, so a narrow window scrolls them sideways instead of
// squeezing them or widening the page.
QWidget *KivoRepairScreen::buildChips(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("kivoRepairChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *row = new QWidget(scroll);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceS);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (int i = 0; i < KivoRepairSections::chipCount; ++i) {
        auto *chip = new QPushButton(KivoRepairSections::section(i).chip, row);
        chip->setObjectName(QStringLiteral("kivoRepairChip%1").arg(i));
        chip->setCheckable(true);
        chip->setChecked(i == m_chip);
        KivoStyle::setKind(chip, KivoStyle::Kind::segment);
        KivoStyle::setSegmentEnd(chip, KivoStyle::SegmentEnd::only);
        // The button's id is the section's index, which idClicked hands back and chooseChip()
        // stores in m_chip.
        m_chips->addButton(chip, i);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) {
        // Leaving the order sheet for another section asks first when it holds unsaved edits.
        if (m_chip == KivoRepairSections::order && id != m_chip && m_order) {
            // The click has already checked the new chip, so the old one is checked again while
            // the sheet decides; chooseChip() checks the new one if the sheet lets go. idClicked
            // answers to clicks and not to setChecked(), so this does not call the handler again.
            m_chips->button(m_chip)->setChecked(true);
            m_order->leave([this, id] { chooseChip(id); });
            return;
        }
        chooseChip(id);
    });
    scroll->setWidget(row);
    row->setAutoFillBackground(false);
    // Room for the scroll bar is kept even while it is hidden, so it does not cover the chips when
    // it appears: chips 32 high and a bar of 14 give a fixed height of 46.
    scroll->setFixedHeight(row->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

// Only an empty holder with a layout; showOrder() puts the sheet into it when the order section is
// chosen.
QWidget *KivoRepairScreen::buildOrderPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("kivoRepairOrder"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

void KivoRepairScreen::showOrder()
{
    // A fresh sheet each time: it reads the order of the repair when it is shown.
    QWidget *page = m_pages->widget(orderPage);
    // Deleting the old sheet also takes it out of the page's layout, so the page holds one sheet
    // at a time. Any edits still in it are lost, which is why the chips go through leave() first.
    delete m_order;
    m_order = new ServiceOrderScreen(m_service, m_session, m_repairId, false,
                                     [this] { chooseChip(KivoRepairSections::general); }, page);
    // The page's back arrow leaves the repair for the list, as it does from every other section.
    m_order->setOnClose([this] { closePage(); });
    page->layout()->addWidget(m_order);
}

// Without a navigator above the page there is nothing to go back to, and the call does nothing.
void KivoRepairScreen::closePage()
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this);
    }
}

// The one way to change section, used by the chips and by the order sheet's way back. Choosing the
// section already shown keeps its rows and message and simply reads it again.
void KivoRepairScreen::chooseChip(int chip)
{
    // An index out of range is brought to the nearest section, because it is used below to pick a
    // button and a section.
    chip = qBound(0, chip, KivoRepairSections::chipCount - 1);
    if (chip != m_chip) {
        // Another section's rows never stand under this chip, not even while it loads.
        m_rows.clear();
        m_done.reset();
    }
    m_chip = chip;
    m_chips->button(chip)->setChecked(true);
    m_pages->setCurrentIndex(chip == KivoRepairSections::order ? orderPage : mainPage);
    // The sheet does its own reading, so no load is started for this section.
    if (chip == KivoRepairSections::order) {
        showOrder();
        return;
    }
    TaskRunner::run(this, load());
}

QCoro::Task<void> KivoRepairScreen::reload()
{
    co_await load();
}

// Reads the current section in three steps: mark the page busy, await the rows, then publish them
// if this is still the newest read. The rows already held stay visible meanwhile, so a refresh
// does not blank the page.
QCoro::Task<void> KivoRepairScreen::load()
{
    const int ticket = m_reads.start();
    m_loading = true;
    m_error.reset();
    refresh();
    showContent();
    // The page can be closed during the wait, so what the request needs is copied now, and `self`
    // tells afterwards whether the members may be touched.
    QPointer<KivoRepairScreen> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    // The section is fixed for the whole read: the operation asked for and the handling of the
    // reply below must belong to the same chip.
    const int chip = m_chip;
    const QString operation = KivoRepairSections::section(chip).readOperation;
    const Row fields = KivoRepairSections::ids(m_repairId);
    std::optional<Rows> read;
    std::optional<QString> failure;
    try {
        const QList<Rows> sets = co_await service->kivo(session, operation, fields);
        // A reply may hold several result sets; they are shown as one list, in the order received.
        Rows joined;
        for (const Rows &set : sets) {
            joined += set;
        }
        read = std::move(joined);
    } catch (const QuenzorException &) {
        failure = OfficeFailureText::describe(std::current_exception());
    } catch (...) {
        // Anything else ends the read without a message.
    }
    // A stale read leaves without clearing m_loading, since the newer one is still running and
    // will do it.
    if (!self || !m_reads.isLatest(ticket)) {
        co_return;
    }
    // The first read of the general data also reads what its codes mean, before it shows.
    if (read && chip == KivoRepairSections::general && !read->isEmpty()) {
        co_await loadDescriptions(read->constFirst());
        // Reading the descriptions waits too, so the page may have closed or a newer read begun
        // since the check above.
        if (!self || !m_reads.isLatest(ticket)) {
            co_return;
        }
    }
    // A failed read keeps the earlier rows under its error. They belong to this section, because
    // chooseChip() clears them whenever the section changes.
    if (read) {
        m_rows = std::move(*read);
        // The general data is merged into the header, so forms opened later start from it; fields
        // this read does not carry stay as the list's row gave them.
        if (chip == KivoRepairSections::general && !m_rows.isEmpty()) {
            for (const auto &[key, value] : m_rows.constFirst()) {
                m_header.insert(key, value);
            }
        }
    }
    m_error = failure;
    m_loading = false;
    refresh();
    showContent();
}

// Asks for one list at a time and only for coded fields that have a value in this row. The row is
// taken by value because it must last across several waits.
QCoro::Task<void> KivoRepairScreen::loadDescriptions(Row row)
{
    QPointer<KivoRepairScreen> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    for (const QString &list : KivoRepairSections::codedFields()) {
        if (row.value(list).trimmed().isEmpty() || m_describedLists.contains(list)) {
            continue;
        }
        // Noted before the request, so an overlapping or later read does not ask for the same list
        // again, whatever came of this one.
        m_describedLists.append(list);
        Row fields;
        fields.insert(QStringLiteral("Lookup"), list);
        QHash<QString, QString> byCode;
        try {
            const QList<Rows> sets = co_await service->kivo(session, QStringLiteral("Lookup"), fields);
            for (const Rows &set : sets) {
                for (const Row &item : set) {
                    const QString description = item.value(QStringLiteral("Descricao")).trimmed();
                    // An entry without a description is left out, so its code is shown and not a
                    // blank.
                    if (!description.isEmpty()) {
                        // Codes are trimmed here because KivoRepairDetails trims the value it
                        // looks up; "72H " from the server still matches "72H".
                        byCode.insert(item.value(QStringLiteral("Codigo")).trimmed(), description);
                    }
                }
            }
        } catch (...) {
            // Without its list a value shows its code: nothing to tell the clerk.
        }
        // Checked after each request and before any member is used, here or in the next turn of
        // the loop.
        if (!self) {
            co_return;
        }
        m_descriptions.insert(list, byCode);
        // Handed over after each list, not once at the end, so the lists already read count even
        // if the page's load becomes stale before the rest arrive.
        m_details->setDescriptions(m_descriptions);
    }
}

// Sets the controls around the content from the members alone, so it can be called at any moment
// after a change. It does not touch the rows, which are showContent()'s part.
void KivoRepairScreen::refresh()
{
    m_busy->setVisible(m_loading);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    // An error hides the success message but does not clear it, so the message comes back once a
    // later load succeeds in the same section.
    m_doneLabel->setVisible(m_done.has_value() && !m_error);
    m_doneLabel->setText(m_done.value_or(QString()));
    for (QAbstractButton *chip : m_chips->buttons()) {
        // The chips are disabled during a read, so the clerk cannot change section before it ends.
        chip->setEnabled(!m_loading);
    }
    m_refresh->setEnabled(!m_loading);
    const KivoRepairSections::Write &button = KivoRepairSections::section(m_chip).button;
    // A section whose write names no operation has nothing to add or change, and its button is
    // hidden.
    m_button->setVisible(!button.operation.isEmpty());
    m_button->setText(KivoRepairSections::section(m_chip).buttonLabel);
    m_button->setEnabled(!m_loading);
}

// The general section shows only its first row, as blocks; the others show all their rows in the
// table. It must run after m_rows or m_loading changes, since it reads both.
void KivoRepairScreen::showContent()
{
    if (m_chip == KivoRepairSections::general) {
        m_details->setRow(m_rows.isEmpty() ? Row() : m_rows.constFirst());
        m_content->setCurrentIndex(detailsContent);
        return;
    }
    m_model->setRows(m_rows);
    if (!m_rows.isEmpty()) {
        m_table->resizeColumnsToContents();
        // Some air around each value; a long one is capped and the table scrolls sideways.
        for (int c = 0; c < m_model->columnCount(); ++c) {
            // Widths are first fitted to the contents, then widened and capped at 360. With a
            // spacing of 16, a column of 100 becomes 116 and one of 350 stops at 360.
            m_table->setColumnWidth(c, qMin(m_table->columnWidth(c) + KivoStyle::spaceL, 360));
        }
        m_content->setCurrentIndex(tableContent);
    } else {
        // While the section is loading the body stays blank, because "Sem registos." would claim a
        // result that is not known yet.
        m_content->setCurrentIndex(m_loading ? nothingContent : emptyContent);
    }
}

// edit() takes its own copy of the write, so the reference given here need not outlive this call.
void KivoRepairScreen::startEdit(const KivoRepairSections::Write &write, std::optional<Row> row)
{
    TaskRunner::run(this, edit(write, std::move(row)));
}

// Opens the form for one write, waits for it, then reloads the section. `row` is the record being
// changed, or nothing for a write on the repair as a whole.
QCoro::Task<void> KivoRepairScreen::edit(KivoRepairSections::Write write, std::optional<Row> row)
{
    QPointer<KivoRepairScreen> self(this);
    KivoContractDialogArgs args;
    args.service = m_service;
    args.session = m_session;
    args.operation = write.operation;
    args.title = write.title;
    args.contract = m_contracts.value(write.operation);
    // The pointer refers to this coroutine's own parameter, which lives in its frame; without a
    // row the form is filled from the header and the repair number alone.
    args.values = KivoRepairSections::formValues(m_header, row ? &*row : nullptr, m_repairId);
    // The page already settles which repair is meant, so the fields that identify it are kept off
    // the form.
    args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
    // The reply is shared with the dialog: the arguments are moved away below, and this second
    // owner keeps the row readable after the dialog has gone.
    const auto reply = std::make_shared<Row>();
    args.reply = reply;
    co_await KivoContractDialog::open(this, std::move(args));
    if (!self) {
        co_return;
    }
    // The document made from the repair is named where the clerk looks next.
    const QString issued = reply->value(QStringLiteral("Numero_Visivel"));
    // Only an issued document that came back with a number leaves a message; any other write
    // clears the previous one. It is set before load(), whose refresh() puts it on screen.
    m_done = write.operation == u"Document.Create" && !issued.isEmpty()
        ? std::optional<QString>(QStringLiteral("Documento %1 emitido.").arg(issued))
        : std::nullopt;
    const QString document = reply->value(QStringLiteral("Documento"));
    co_await load();
    // Runs after the reload, so the page is up to date before the document covers it. The opening
    // needs the document's own id, which is a separate field from the visible number in the
    // message.
    if (self && m_done && !document.isEmpty()) {
        TaskRunner::run(this, openIssued(document, issued));
    }
}

// Takes two names for the same document: `document` is used in the requests, `issued` only in the
// text shown to the clerk.
QCoro::Task<void> KivoRepairScreen::openIssued(QString document, QString issued)
{
    // Over the office workspace the document opens in its editor (this page closes); on its
    // own the page shows the document's print preview.
    if (WorkspaceDocumentOpening *workspace = WorkspaceDocumentOpening::under(this)) {
        // The customer comes from m_header, as the reply of the write is not passed on to here.
        workspace->openInDocumentEditor(Row{{QStringLiteral("Documento"), document},
                                            {QStringLiteral("Entidade"), m_header.value(QStringLiteral("Entidade"))},
                                            {QStringLiteral("Nome"), m_header.value(QStringLiteral("Nome"))}});
        co_return;
    }
    const WorkspaceExtensions::PrintOpener opener = workspaceExtensions().openDocumentPrint;
    // With no print opener registered nothing is opened, and the message that the document was
    // issued simply stays.
    if (!opener) {
        co_return;
    }
    QPointer<KivoRepairScreen> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    std::optional<QString> failure;
    try {
        Row fields{{QStringLiteral("Documento"), document}};
        const Rows reply =
            co_await service->execute(session, QStringLiteral("Document.Print.Query"), document, 0, std::move(fields));
        // `this` becomes the preview's parent below, so the page must still exist.
        if (!self) {
            co_return;
        }
        // An empty reply is thrown as an error of its own, so the handler below reports it in the
        // same way as a failed request.
        if (reply.isEmpty()) {
            throw QuenzorException(QStringLiteral("O servidor não devolveu o relatório do documento."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        // The service outlives the page, so the preview's look-ups may use it after the page went.
        WorkspaceExtensions::PrintLookup lookup = [service, session](QString action, QString query) {
            return service->query(session, std::move(action), std::move(query));
        };
        QCoro::Task<void> shown = opener(this, reply.constFirst(), std::move(lookup));
        co_await std::move(shown);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    // On success the message set by edit() is left as it is.
    if (!self || !failure) {
        co_return;
    }
    // The document exists even though it could not be opened, so this goes into the success line
    // together with its number and not into m_error, which would hide that line.
    m_done = QStringLiteral("Documento %1 emitido. Não foi possível abri-lo: %2").arg(issued, *failure);
    // No load follows here, so the new text has to be put on screen explicitly.
    refresh();
}
