// The commands of the sale screen: the dispatch on the fixed action keys and what each key
// does that is not the ticket's or the close's own work.

#include "pos/sale/commands/classic_sale_commands.h"

#include "controls/value_list_dialog.h"
#include "core/texts/pos_text.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/produto_pos.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_soap_rows.h"
#include "pos/sale/calculator/classic_multiplication_dialog.h"
#include "pos/sale/classic_sale_customer.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_sale_close.h"
#include "pos/sale/copy/copy_document_types.h"
#include "pos/sale/images/product_image_cache.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace {

// Turns the text of a pressed key into work on the ticket, the customer, a page or a close.
// action() starts dispatch() as a coroutine and does not wait for it; dispatch() picks one branch
// by the key. The longer branches await a dialog, a page or the back end, then hand what came back
// to the ticket, either directly or through m_host.run. This object or the keypad may be gone when
// an await ends, so branches that go on using them hold a QPointer and test it first.
ClassicArticle articleOf(const QString &code, const QString &description)
{
    return {code, description, QString(), std::nullopt};
}

} // namespace

// The terminal, ticket and customer are kept as references, so their owner has to keep them alive
// longer than this object; the host and the exits are moved in and belong to it.
ClassicSaleCommands::ClassicSaleCommands(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                                         ClassicSaleCustomer &customer, ClassicSaleCommandExits exits)
    : m_host(std::move(host))
    , m_terminal(terminal)
    , m_ticket(ticket)
    , m_customer(customer)
    , m_exits(std::move(exits))
{
}

void ClassicSaleCommands::action(const QString &key, ClassicKeypad *keypad, const QString &typedPosition)
{
    // Tested before the coroutine is created, so a key pressed during a close changes no command,
    // redraws nothing and raises nothing.
    if (m_ticket.isClosing()) {
        return; // the ticket is being closed
    }
    // What a command raises (a refused insert, a failed search) is shown, never dropped.
    TaskRunner::run<void>(
        this, dispatch(key, QPointer<ClassicKeypad>(keypad), typedPosition), [] {},
        [this](std::exception_ptr error) { m_host.showFailure(error); });
}

// The key and the position are taken by value and the keypad as a QPointer, because the coroutine
// may still be running after the arguments of action() are gone.
QCoro::Task<void> ClassicSaleCommands::dispatch(QString key, QPointer<ClassicKeypad> keypad, QString typedPosition)
{
    if (m_host.isBusy()) {
        co_return;
    }
    // These keys are dropped without a message on an entry-only terminal. "Fechar" is not among
    // them, so it still reaches closeCommand() there, while "Quick" does not.
    static const QStringList notOnEntryTerminals{QStringLiteral("Entidades"), QStringLiteral("Histórico"),
                                                 QStringLiteral("Relatórios"), QStringLiteral("Copiar"),
                                                 QStringLiteral("Quick")};
    if (m_terminal.entryOnly() && notOnEntryTerminals.contains(key)) {
        co_return;
    }
    // Has to come before the chain below: a key such as "Selecionar:3" matches no branch there and
    // would end in the notice for unknown keys.
    if (key.startsWith(QStringLiteral("Selecionar:"))) {
        co_return; // the screen only highlights the line
    }
    if (key == u"Artigos") {
        co_await searchArticle(keypad, typedPosition);
    } else if (key == u"Inserir referência") {
        insertReference(keypad, typedPosition);
    } else if (key == u"Ler código de barras") {
        co_await readBarcode(keypad, typedPosition);
    } else if (key == u"Entidades") {
        co_await m_customer.selectEntity();
    } else if (key == u"Inserir" || key == u"Eliminar") {
        // Set before the insert, so a reference already typed is handled under the new command.
        // With no reference typed, the changed command and the redraw are all this key does.
        m_ticket.setCommand(key == u"Inserir" ? QStringLiteral("I") : QStringLiteral("E"));
        m_host.redraw();
        insertReference(keypad, typedPosition);
    } else if (key == u"Histórico") {
        co_await openSessionPage(m_host.pages.historyPage);
    } else if (key == u"Relatórios") {
        co_await openSessionPage(m_host.pages.reportPage);
    } else if (key == u"Outros") {
        co_await others(keypad);
    } else if (key == u"Copiar") {
        co_await copyDocument();
    } else if (key == u"Quick" || key == u"Fechar") {
        co_await closeCommand(typedPosition, key == u"Quick");
    } else if (key == u"Elim. tudo") {
        co_await deleteAllLines();
    } else {
        co_await m_host.notice(key, PosText::of(m_host.page).ui(QStringLiteral("originalButtonPending")));
    }
}

void ClassicSaleCommands::insertReference(ClassicKeypad *keypad, const QString &typedPosition)
{
    // Null once the widget behind the caller's QPointer has been destroyed.
    if (!keypad) {
        return;
    }
    const QString reference = keypad->value(ClassicField::reference).trimmed();
    if (reference.isEmpty()) {
        return; // "Eliminar" stays armed for the next article tap
    }
    // No lookup is made for a typed reference, so the same text also stands in as the description.
    m_ticket.insert(articleOf(reference, reference), keypad, typedPosition);
}

QCoro::Task<void> ClassicSaleCommands::searchArticle(QPointer<ClassicKeypad> keypad, QString typedPosition)
{
    if (!m_host.pages.articleSearchPage) {
        co_await m_host.pendingPage();
        co_return;
    }
    QPointer<ClassicSaleCommands> self(this);
    // A copy of the callable held in the coroutine frame lives until the await ends, even if this
    // object and its m_host are destroyed meanwhile.
    const auto page = m_host.pages.articleSearchPage;
    const std::optional<ProdutoPos> product = co_await page(m_host.page, m_host.data, m_customer.customerCode());
    if (!self || !product || !keypad) {
        co_return;
    }
    m_ticket.insert(articleOf(product->referencia, product->descricao), keypad, typedPosition);
}

QCoro::Task<void> ClassicSaleCommands::readBarcode(QPointer<ClassicKeypad> keypad, QString typedPosition)
{
    if (!m_host.pages.scannerPage) {
        co_await m_host.pendingPage();
        co_return;
    }
    QPointer<ClassicSaleCommands> self(this);
    const auto page = m_host.pages.scannerPage;
    const std::optional<QString> read = co_await page(m_host.page);
    // No read and a blank read both become an empty string here, so one test below covers them.
    const QString code = read.value_or(QString()).trimmed();
    if (!self || code.isEmpty()) {
        co_return;
    }
    const std::optional<QString> reply =
        co_await PosService::searchProdutos(m_host.data, m_customer.customerCode(), code);
    if (!self) {
        co_return;
    }
    // A missing reply counts as an empty list and so ends in the "barcodeNoProduct" notice.
    const QList<ProdutoPos> products = reply ? parseProdutosFromXml(*reply) : QList<ProdutoPos>();
    // Only a single match is inserted, as nothing here lets the cashier choose: 0 products or 2
    // products each end in their own notice below.
    if (products.size() == 1) {
        if (keypad) {
            m_ticket.insert(articleOf(products.first().referencia, products.first().descricao), keypad, typedPosition);
        }
        co_return;
    }
    // Named first: g++ 12 destroys a conditional's temporaries twice inside a co_await'ed call.
    const PosText texts = m_host.text();
    const QString found = texts.ui(products.isEmpty() ? QStringLiteral("barcodeNoProduct")
                                                      : QStringLiteral("barcodeMultipleProducts"));
    co_await m_host.notice(texts.ui(QStringLiteral("barcode")), found);
}

QCoro::Task<void> ClassicSaleCommands::openSessionPage(ClassicWorkspacePages::SessionPage page)
{
    if (!page) {
        co_await m_host.pendingPage();
        co_return;
    }
    // No member is used after this await, so no QPointer guard is needed.
    co_await page(m_host.page, m_host.data);
}

QCoro::Task<void> ClassicSaleCommands::copyDocument()
{
    QPointer<ClassicSaleCommands> self(this);
    // The queue is drained before activeMesa() is read, so the test below sees the ticket as it
    // stands after the wait. A false result ends the command here without a notice.
    const bool drained = co_await m_host.drainServerQueueForClose();
    if (!self || !drained) {
        co_return;
    }
    if (m_ticket.activeMesa().isEmpty()) {
        const PosText texts = m_host.text();
        co_await m_host.notice(texts.ui(QStringLiteral("copyDocument")), texts.ui(QStringLiteral("openTicketFirst")));
        co_return;
    }
    if (!m_host.pages.copyDocumentPage) {
        co_await m_host.pendingPage();
        co_return;
    }
    const auto page = m_host.pages.copyDocumentPage;
    const std::optional<CopyDocumentRequest> request = co_await page(m_host.page, copyDocumentTypesLoader(m_host.data));
    if (!self || !request) {
        co_return;
    }
    // m_host.run is not awaited, so the lambda carries its own copy instead of referring to this
    // coroutine's frame.
    const CopyDocumentRequest wanted = *request;
    m_host.run([this, wanted] { return m_ticket.copyInto(wanted); });
}

QCoro::Task<void> ClassicSaleCommands::closeCommand(QString typedPosition, bool quick)
{
    // Only an order-card terminal without an active mesa takes the card from the typed text;
    // otherwise the close starts on the ticket already active.
    if (m_terminal.orderCard() && m_ticket.activeMesa().isEmpty()) {
        // The screen shows "00" while no card is chosen: a card 0 typed or shown is no card,
        // and closing it would charge a ticket the cashier never saw.
        const std::optional<qint64> card = PosNumbers::parseWholeNumber(typedPosition.trimmed());
        if (!ClassicTerminal::isOrderCardNumberText(typedPosition) || !card || *card <= 0) {
            m_exits.say(m_host.text().ui(QStringLiteral("chooseCommandFirst")));
            co_return;
        }
        // The text is passed on, not the parsed number, so "07" stays "07" and does not become
        // "7".
        m_ticket.setMesa(typedPosition.trimmed());
        m_host.redraw();
    }
    // This shared pointer keeps the close object alive in the coroutine frame until run() has
    // finished.
    const std::shared_ptr<ClassicSaleClose> close = m_exits.newClose();
    co_await close->run(typedPosition, quick);
}

QCoro::Task<void> ClassicSaleCommands::deleteAllLines()
{
    // An empty list alone is not enough to stop, since a queued request may still add a line: 0
    // lines with 2 pending requests goes on, 0 lines with 0 pending ends here.
    if (m_ticket.activeMesa().isEmpty() || (m_ticket.ticketLines().isEmpty() && m_ticket.pendingRequests() == 0)) {
        co_return;
    }
    // Taps made before the command reach the back end first, so none reappears after it.
    QPointer<ClassicSaleCommands> self(this);
    const bool drained = co_await m_host.drainServerQueueForClose();
    if (!self || !drained) {
        co_return;
    }
    // Asked only after the drain has succeeded. A dismissed question gives no value and counts as
    // "cancel" below.
    const std::optional<bool> confirmed = co_await askDeleteAll();
    if (!self || !confirmed.value_or(false)) {
        co_return;
    }
    m_host.run([this] { return m_ticket.removeAllLines(); });
}

QCoro::Task<std::optional<bool>> ClassicSaleCommands::askDeleteAll()
{
    const PosText texts = PosText::of(m_host.page);
    const QString question = texts.ui(QStringLiteral("deleteAllLinesQuestion"));
    ClassicQuestion asked{QStringLiteral("delete-all"), question, question, texts.ui(QStringLiteral("cancel")),
                          texts.ui(QStringLiteral("delete"))};
    co_return co_await m_host.askQuestion(std::move(asked));
}

QCoro::Task<void> ClassicSaleCommands::others(QPointer<ClassicKeypad> keypad)
{
    QPointer<ClassicSaleCommands> self(this);
    const std::optional<QString> chosen = co_await chooseOther();
    if (!self || !chosen) {
        co_return;
    }
    // The compared texts must equal the keys listed in chooseOther(); one that matches no test
    // falls through and does nothing.
    if (*chosen == u"Calculadora") {
        co_await calculate(keypad);
        co_return;
    }
    if (*chosen == u"Atualizar talão") {
        m_host.run([this] { return m_ticket.read(); });
    } else if (*chosen == u"Renovar imagens") {
        co_await renewImages();
    } else if (*chosen == u"Configuração") {
        // An exit may be left unset, and its entry in the list then has no effect.
        if (m_exits.onConfigure) {
            const auto configure = m_exits.onConfigure;
            co_await configure();
        }
    } else if (*chosen == u"Sair") {
        if (m_exits.onExit) {
            m_exits.onExit();
        }
    }
}

QCoro::Task<std::optional<QString>> ClassicSaleCommands::chooseOther()
{
    const PosText texts = PosText::of(m_host.page);
    QList<JqValueListItem> items;
    // The first text of each pair is the key handed back to others(), the second names the caption
    // to show. The keys hold accented letters, hence fromUtf8 for them.
    for (const auto &[key, caption] : {std::pair{"Atualizar talão", "refreshTicket"}, std::pair{"Renovar imagens", "refreshImages"},
                                       std::pair{"Calculadora", "calculator"}, std::pair{"Configuração", "configuration"},
                                       std::pair{"Sair", "exit"}}) {
        items.append({QVariant(QString::fromUtf8(key)), texts.ui(QString::fromLatin1(caption))});
    }
    const ValueListDialog::Texts words{texts.ui(QStringLiteral("filterList")), texts.ui(QStringLiteral("noResults")),
                                       texts.ui(QStringLiteral("closeWindow"))};
    auto *dialog = new ValueListDialog(texts.ui(QStringLiteral("others")), std::move(items), false, m_host.page, words);
    // Shared between the lambda and this coroutine because the dialog deletes itself on close and
    // cannot be asked afterwards. It stays empty when the dialog closes without a choice.
    auto chosen = std::make_shared<std::optional<QString>>();
    connect(dialog, &ValueListDialog::chosen, dialog, [chosen](const QVariant &value) { *chosen = value.toString(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await awaitDialog(dialog);
    co_return *chosen;
}

QCoro::Task<void> ClassicSaleCommands::calculate(QPointer<ClassicKeypad> keypad)
{
    // The keypad may already be gone, as the list of further functions was open before this call.
    if (!keypad) {
        co_return;
    }
    QPointer<ClassicSaleCommands> self(this);
    // The field active now gets the result, even if another is chosen meanwhile.
    const ClassicField field = keypad->active();
    const QString seed = keypad->value(field);
    const std::optional<QString> result = co_await showMultiplicationDialog(m_host.page, seed);
    if (!self || !keypad || !result) {
        co_return;
    }
    // Selected again before any key is pressed, because another field may have become active while
    // the dialog was open.
    keypad->select(field);
    if (field == ClassicField::reference) {
        keypad->setReference(*result);
        co_return;
    }
    // Other fields get the result key by key after a "C": a result of "36" is pressed as "C", "3",
    // "6".
    keypad->press(QStringLiteral("C"));
    for (const QChar c : *result) {
        keypad->press(QString(c));
    }
}

QCoro::Task<void> ClassicSaleCommands::renewImages()
{
    QPointer<ClassicSaleCommands> self(this);
    // Awaited before the redraw, so the screen is drawn again only after the shared cache has been
    // cleared.
    co_await ProductImageCache::shared().clearAll();
    if (!self) {
        co_return;
    }
    m_host.redraw();
    SnackBar::show(m_host.page, PosText::of(m_host.page).ui(QStringLiteral("imagesRenewed")));
}
