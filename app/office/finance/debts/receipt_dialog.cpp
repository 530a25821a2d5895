/*
 * Collects the payments that cover a customer's selected debts, creates the receipt and hands it
 * over for printing. The two sections and the dialog share one draft: slots and tasks change it,
 * then refresh() brings the widgets in line. showReceiptDialog() starts load(), which settles kept
 * writes and reads the lookups and payments; add() records one payment at a time and finish()
 * sends the receipt once nothing is left to pay. Reads go through call(), writes through
 * FinanceKeptWrites, and a write without an answer is repeated by resendKept() instead of being
 * made anew.
 */
#include "office/finance/debts/receipt_dialog.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_number.h"
#include "core/texts/field_rule_text.h"
#include "office/finance/debts/receipt_document_section.h"
#include "office/finance/debts/receipt_payment_section.h"
#include "office/finance/finance_kept_writes.h"
#include "platform/async/when_all.h"
#include "platform/field_rules.h"
#include "platform/seams.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// The wording has to match what the buttons do. The two "unanswered" sentences invite another
// press, because that press sends the kept write again; the other three tell the user to look at
// the documents or payments first.
const char *const receiptNotConfirmedPayments = "Não foi possível confirmar os pagamentos. Feche e consulte antes de repetir.";
const char *const receiptUnansweredPayment =
    "Não foi possível confirmar o pagamento. Adicione-o de novo quando houver ligação: não fica registado duas vezes.";
const char *const receiptDoNotRepeat =
    "Não repita o recebimento sem consultar os documentos e confirmar se o recibo foi criado.";
const char *const receiptMadeNotRead =
    "O recibo ficou criado, uma só vez, mas não foi possível lê-lo para o imprimir: consulte-o nos documentos.";
const char *const receiptCreateUnanswered =
    "Sem resposta do servidor: o recibo pode já ter sido criado. Processar de novo não o cria duas vezes.";

// One row with exactly "1" in the field is enough. An empty reply, or one without the field,
// counts as not confirmed, so the callers treat silence in the answer as doubt and not as success.
bool receiptReplyHolds(const Rows &rows, const QString &field)
{
    return std::any_of(rows.begin(), rows.end(), [&field](const Row &row) { return row.value(field) == u"1"; });
}

// The new documents are printed one after the other, each when the one before has ended; the
// dialog is gone by then, so the task owns what it prints with.
QCoro::Task<void> receiptPrintEach(std::function<QCoro::Task<void>(Row row)> onPrint, Rows rows)
{
    for (const Row &row : rows) {
        if (!onPrint) {
            co_return;
        }
        try {
            QCoro::Task<void> printed = onPrint(row);
            co_await std::move(printed);
        } catch (...) {
            // The print path tells the user itself; the next document is printed all the same.
        }
    }
}
} // namespace

// CustomizeWindowHint with only the title hint asks for a window without a close button, which
// leaves "Cancelar" and Escape as the ways out. Both end in reject(), where a busy dialog refuses
// to go and a made receipt is reported to the caller.
ReceiptDialog::ReceiptDialog(ReceiptDialogArgs args, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("receiptDialog"));
    setWindowTitle(QStringLiteral("Processar recebimento"));
    const QString today = Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The draft is filled before the sections are built, since both are given a pointer to it.
    // "Valor" starts as the whole total, so a debt paid in one go needs no typing.
    m_draft.total = m_args.totalCents;
    for (const char *name : {"Referencia_Externa", "Observacoes", "Banco", "Numero", "Numero_Deposito"}) {
        m_draft.texts[QLatin1String(name)] = QString();
    }
    m_draft.texts[QStringLiteral("Data_Documento")] = today;
    m_draft.texts[QStringLiteral("Data_Pagamento")] = today;
    m_draft.texts[QStringLiteral("Valor")] = OfficeNumber::debtField(m_draft.total);

    setMinimumWidth(720);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Processar recebimento"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    titles->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Confirme o documento e indique a forma de pagamento"), this);
    KivoStyle::setKind(subtitle, KivoStyle::Kind::help);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *totalBox = new QFrame(this);
    totalBox->setObjectName(QStringLiteral("receiptTotalBox"));
    KivoStyle::setKind(totalBox, KivoStyle::Kind::card);
    auto *totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceS, KivoStyle::spaceM, KivoStyle::spaceS);
    auto *totalCaption = new QLabel(QStringLiteral("Total selecionado"), totalBox);
    KivoStyle::setKind(totalCaption, KivoStyle::Kind::help);
    totalColumn->addWidget(totalCaption);
    auto *totalValue = new QLabel(OfficeNumber::debtMoney(m_draft.total), totalBox);
    totalValue->setObjectName(QStringLiteral("receiptTotal"));
    KivoStyle::setKind(totalValue, KivoStyle::Kind::heading);
    totalValue->setAlignment(Qt::AlignRight);
    totalColumn->addWidget(totalValue);
    header->addWidget(totalBox);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("receiptCancel"));
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    connect(m_cancel, &QPushButton::clicked, this, &ReceiptDialog::reject);
    header->addWidget(m_cancel, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("receiptPanel"));
    KivoStyle::setKind(panel, KivoStyle::Kind::card);
    auto *sections = new QVBoxLayout(panel);
    sections->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    sections->setSpacing(KivoStyle::spaceXl);
    m_documentSection = new ReceiptDocumentSection(&m_draft, panel);
    sections->addWidget(m_documentSection);
    m_paymentSection = new ReceiptPaymentSection(&m_draft, panel);
    FieldSentence::clearOnEdit(m_paymentSection->valueField());
    sections->addWidget(m_paymentSection, 1);
    // In a low window the sections scroll, so the error, the progress and the button under
    // them stay in view.
    auto *panelScroller = new QScrollArea(this);
    panelScroller->setObjectName(QStringLiteral("receiptPanelScroller"));
    panelScroller->setFrameShape(QFrame::NoFrame);
    panelScroller->setWidgetResizable(true);
    panelScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroller->setWidget(panel);
    column->addWidget(panelScroller, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("receiptError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    column->addWidget(m_error);
    m_progress = new QProgressBar(this);
    // An empty range makes Qt show a moving bar without a percentage: the length of a server call
    // is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_finish = new QPushButton(QStringLiteral("Processar recebimento"), this);
    m_finish->setObjectName(QStringLiteral("receiptFinish"));
    KivoStyle::setKind(m_finish, KivoStyle::Kind::filledButton);
    footer->addWidget(m_finish);
    column->addLayout(footer);

    connect(m_documentSection, &ReceiptDocumentSection::typeChosen, this, &ReceiptDialog::chooseType);
    connect(m_documentSection, &ReceiptDocumentSection::seriesChosen, this, &ReceiptDialog::chooseSeries);
    connect(m_paymentSection, &ReceiptPaymentSection::paymentTypeChosen, this, &ReceiptDialog::choosePaymentType);
    connect(m_paymentSection, &ReceiptPaymentSection::accountChosen, this, &ReceiptDialog::chooseAccount);
    // add() and finish() return tasks, so they need the runner to carry them; the choices above
    // are plain slots that end in refresh().
    connect(m_paymentSection, &ReceiptPaymentSection::addRequested, this, [this] { TaskRunner::run(this, add()); });
    connect(m_finish, &QPushButton::clicked, this, [this] { TaskRunner::run(this, finish()); });
    KivoStyle::apply(this);
    // Brings the first state of the draft to the widgets, which among other things hides the error
    // line and the progress bar before the dialog is fitted.
    refresh();
    DialogRoom::fit(this, QSize(1220, 760));
}

// Asks for visibility relative to the dialog, so the answer is right even while the dialog itself
// is not on screen.
QString ReceiptDialog::shownError() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

// While busy the request is ignored, because a write may be on its way. After a receipt was made,
// or may have been, even "Cancelar" closes with a positive result, which showReceiptDialog()
// returns as true; otherwise it is an ordinary rejection.
void ReceiptDialog::reject()
{
    if (m_draft.busy) {
        return;
    }
    // A receipt made, or perhaps made, changed the debts: the view reads them again.
    if (m_draft.created || m_draft.createUnanswered) {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this, QVariant(true));
        } else {
            done(QDialog::Accepted);
        }
        return;
    }
    QDialog::reject();
}

// Draws everything from the draft and decides nothing itself, so each change of the draft has to
// be followed by a call. The error is stored as it came and put into the user's words only here.
void ReceiptDialog::refresh()
{
    const ReceiptDraft &d = m_draft;
    m_documentSection->refresh();
    m_paymentSection->refresh();
    m_cancel->setEnabled(!d.busy);
    // A receipt kept without an answer may always be sent again as it went.
    m_finish->setVisible(d.canFinish() || d.createUnanswered);
    // Nothing in the dialog sets created back to false, so once it is true the button stays
    // disabled for good.
    m_finish->setEnabled(!d.busy && !d.created);
    m_progress->setVisible(d.busy);
    m_error->setText(d.errorText.isEmpty() ? QString() : QuenzorErrorText::localize(d.errorText));
    m_error->setVisible(!d.errorText.isEmpty());
}

// The series chosen under the former type is not carried over. finish() refuses an empty series
// for a new receipt, so the user has to choose one again.
void ReceiptDialog::chooseType(const QString &code)
{
    m_draft.documentType = code;
    m_draft.series.clear();
    refresh();
}

void ReceiptDialog::chooseSeries(const QString &code)
{
    m_draft.series = code;
    refresh();
}

void ReceiptDialog::choosePaymentType(const QString &code)
{
    m_draft.paymentType = code;
    refresh();
}

void ReceiptDialog::chooseAccount(const QString &code)
{
    m_draft.account = code;
    refresh();
}

// For reads only. Payments and the receipt go through FinanceKeptWrites, since a write sent from
// here would not be kept for a retry when no answer comes.
QCoro::Task<Rows> ReceiptDialog::call(QString action, Row fields)
{
    return m_args.service->execute(m_args.session, std::move(action), QString(), 0, std::move(fields));
}

// Replaces the payments shown and says whether the rest to pay can be worked out. On false it has
// also overwritten errorText, so a caller that wants its own message to stand sets it before the
// call, or again after a true result.
bool ReceiptDialog::takePayments(Rows rows)
{
    m_draft.payments = std::move(rows);
    // A payment whose amount does not read leaves what is still to pay unknown: the user may
    // only close and look before trying again.
    m_draft.paymentsConfirmed = m_draft.remaining().has_value();
    if (!m_draft.paymentsConfirmed) {
        m_draft.errorText = QString::fromUtf8(receiptNotConfirmedPayments);
    }
    return m_draft.paymentsConfirmed;
}

// What identifies the receipt to be created. The payments are not among the fields: they were
// recorded one by one through sendPayment() beforehand.
Row ReceiptDialog::receiptFields() const
{
    Row fields;
    fields.insert(QStringLiteral("Entidade"), m_args.entity);
    fields.insert(QStringLiteral("Moeda"), m_args.currency);
    fields.insert(QStringLiteral("Ver"), m_args.kind);
    fields.insert(QStringLiteral("Tipo_Documento"), m_draft.documentType);
    fields.insert(QStringLiteral("Serie"), m_draft.series);
    for (const char *name : {"Referencia_Externa", "Observacoes", "Data_Documento"}) {
        fields.insert(QLatin1String(name), m_draft.text(QLatin1String(name)));
    }
    return fields;
}

// Kept writes are settled first, because they may change the payments read afterwards or show that
// the receipt already exists. Only then are the choices and the payments read.
QCoro::Task<void> ReceiptDialog::load()
{
    // The dialog can be destroyed while the task waits. The pointer turns null then, so it is
    // tested after a co_await before a member is touched; the other tasks here follow the same
    // rule.
    QPointer<ReceiptDialog> self(this);
    m_draft.busy = true;
    refresh();
    // A receipt or payment of this entity left without an answer, in this run or an earlier one,
    // goes again under its id before anything else: the back end answers it from its store.
    if (FinanceKeptWrites::holds(*m_args.service, m_args.session, record())) {
        QCoro::Task<bool> resent = resendKept();
        const bool made = co_await std::move(resent);
        // On true, receiptMade() has already closed the dialog or left its message in it, so there
        // is nothing more to load.
        if (!self || made) {
            co_return;
        }
    }
    // The order matters below: reply 0 is the lookup and reply 1 the payments. If the pair throws,
    // neither is used and only the failure is shown.
    std::vector<QCoro::Task<Rows>> reads;
    reads.push_back(call(QStringLiteral("DebtReceipt.Lookup")));
    reads.push_back(call(QStringLiteral("DebtReceipt.Payment.Query")));
    QList<Rows> replies;
    QString failure;
    try {
        QCoro::Task<QList<Rows>> both = Async::whenAll(std::move(reads));
        replies = co_await std::move(both);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure.isEmpty()) {
        m_draft.lookups = replies.at(0);
        // Preselects the first type and, only when there is one, the first series, so the common
        // case needs no choice. An empty lookup leaves both as they were.
        const QString type = m_draft.firstCode(QStringLiteral("Type"));
        if (!type.isEmpty()) {
            m_draft.documentType = type;
            const QString series = m_draft.firstCode(QStringLiteral("Series"));
            if (!series.isEmpty()) {
                m_draft.series = series;
            }
        }
        const QString told = m_draft.errorText;
        if (takePayments(replies.at(1))) {
            m_draft.errorText = told;
        }
    } else {
        m_draft.errorText = failure;
    }
    m_draft.busy = false;
    refresh();
}

// Nothing returned means the amount is accepted. The form is checked first, since only a readable
// number can be turned into cents; the comparison is then exact. With 5000 cents left, 0 is
// refused, 5000 passes and 5001 is refused with the rest named in the sentence.
std::optional<QString> ReceiptDialog::amountError(const QString &text, const mpz_class &left)
{
    const FieldRules::Checked checked = FieldRules::number(text, FieldRules::NumberRule{QStringLiteral("0"), QString(), 2, true});
    if (!checked.ok()) {
        return FieldRuleText::office(checked);
    }
    const mpz_class cents = OfficeNumber::debtCents(FieldRules::localNumber(checked.value));
    if (cents == 0) {
        return QStringLiteral("Indique um valor superior a zero.");
    }
    if (cents > left) {
        return QStringLiteral("O valor não pode ser superior ao que falta pagar (%1).").arg(OfficeNumber::debtMoney(left));
    }
    return std::nullopt;
}

QCoro::Task<void> ReceiptDialog::add()
{
    // Unconfirmed payments normally close this path, because the rest to pay cannot be relied on.
    // A payment without an answer is the exception: the press is needed to send it again.
    if ((!m_draft.paymentsConfirmed && !m_draft.paymentUnanswered) || m_draft.created || m_draft.createUnanswered
        || m_draft.busy) {
        co_return;
    }
    // A payment left without an answer goes again as it went, and this press is that retry:
    // a new one waits until it is answered.
    if (FinanceKeptWrites::holds(*m_args.service, m_args.session, record())) {
        m_draft.busy = true;
        refresh();
        QCoro::Task<bool> resent = resendKept();
        co_await std::move(resent);
        co_return;
    }
    // A wrong amount is refused at its field, with the reason beside it, and nothing is sent.
    const mpz_class left = m_draft.remaining().value_or(0);
    const std::optional<QString> refused = amountError(m_draft.text(QStringLiteral("Valor")), left);
    QLineEdit *valueField = m_paymentSection->valueField();
    FieldSentence::show(valueField, refused.value_or(QString()));
    if (refused) {
        valueField->setFocus();
        co_return;
    }
    QPointer<ReceiptDialog> self(this);
    QString failure;
    // Becomes true only after the payment was confirmed and the list read again. Every other way
    // out of the block, a refusal, an exception or a failed read, leaves it false and ends in one
    // of the two recoveries below.
    bool settled = false;
    try {
        const FieldRules::Checked typed =
            FieldRules::number(m_draft.text(QStringLiteral("Valor")), FieldRules::NumberRule{QStringLiteral("0"), QString(), 2, true});
        const mpz_class amount = OfficeNumber::debtCents(FieldRules::localNumber(typed.value));
        // The amount has passed its own check by now, so this mostly catches a missing form of
        // payment. Nothing is sent in that case, but the path still goes through the recovery
        // below and reads the list again.
        if (m_draft.paymentType.isEmpty() || amount <= 0 || amount > left) {
            failure = QStringLiteral("Indique a forma de pagamento e um valor positivo não superior ao restante.");
        } else {
            m_draft.busy = true;
            refresh();
            Row fields;
            fields.insert(QStringLiteral("Tipo_Pagamento"), m_draft.paymentType);
            fields.insert(QStringLiteral("Conta"), m_draft.account);
            for (const char *name : {"Banco", "Numero", "Numero_Deposito", "Data_Pagamento"}) {
                fields.insert(QLatin1String(name), m_draft.text(QLatin1String(name)));
            }
            fields.insert(QStringLiteral("Valor"), OfficeNumber::debtDecimal(amount));
            // What this dialog takes as already paid, sent along with the new payment. With a
            // total of 10000 cents and 4000 left it is 6000.
            fields.insert(QStringLiteral("Pago_Esperado"), OfficeNumber::debtDecimal(m_draft.total - left));
            QCoro::Task<Rows> sent = sendPayment(std::move(fields));
            const Rows reply = co_await std::move(sent);
            if (!self) {
                co_return;
            }
            if (!receiptReplyHolds(reply, QStringLiteral("Success"))) {
                failure = QStringLiteral("Não foi possível confirmar o pagamento.");
            } else {
                QCoro::Task<Rows> read = call(QStringLiteral("DebtReceipt.Payment.Query"));
                Rows payments = co_await std::move(read);
                if (!self) {
                    co_return;
                }
                // Set before the list is looked at: the payment is recorded even if an amount in
                // the list does not read, and must not be taken for a failed one.
                settled = true;
                m_draft.paymentUnanswered = false;
                if (takePayments(std::move(payments))) {
                    // Offers the new rest as the next amount: after 6000 of 10000 cents the field
                    // shows the remaining 4000.
                    m_draft.texts[QStringLiteral("Valor")] = OfficeNumber::debtField(*m_draft.remaining());
                    m_draft.errorText.clear();
                }
            }
        }
    } catch (...) {
        // Only the text is kept here. The recovery has to wait for further calls, and C++ does not
        // allow co_await inside a catch block.
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (!settled && FinanceKeptWrites::holds(*m_args.service, m_args.session, record())) {
        // No answer: the same payment goes once more as it went, under its id, and the list is
        // read after it only to show.
        QCoro::Task<bool> resent = resendKept();
        co_await std::move(resent);
        co_return;
    }
    if (!settled) {
        // Whatever failed, the list shown becomes the back end's again before anything else.
        m_draft.paymentsConfirmed = false;
        m_draft.paymentUnanswered = false;
        // Set before the read on purpose: takePayments() leaves this text alone when the list
        // reads and replaces it when it does not.
        m_draft.errorText = failure;
        m_draft.busy = true;
        refresh();
        try {
            QCoro::Task<Rows> read = call(QStringLiteral("DebtReceipt.Payment.Query"));
            Rows payments = co_await std::move(read);
            if (!self) {
                co_return;
            }
            if (takePayments(std::move(payments))) {
                m_draft.texts[QStringLiteral("Valor")] = OfficeNumber::debtField(*m_draft.remaining());
            }
        } catch (...) {
            if (!self) {
                co_return;
            }
            // Alone this would shut add(). Only paymentUnanswered, set next when a write is still
            // kept and the rest is known, lets the next press in as a retry.
            m_draft.paymentsConfirmed = false;
            // A payment that got no answer may be sent again as it is: under its request id the
            // back end records it once, whether or not the first one arrived.
            m_draft.paymentUnanswered = FinanceKeptWrites::holds(*m_args.service, m_args.session, record())
                && m_draft.remaining().has_value();
            m_draft.errorText = QString::fromUtf8(m_draft.paymentUnanswered ? receiptUnansweredPayment
                                                                            : receiptNotConfirmedPayments);
        }
    }
    m_draft.busy = false;
    refresh();
}

// The key under which this customer's writes are looked up. It depends on the entity alone, so a
// later dialog for the same customer finds what an earlier one left; load(), add() and finish()
// all ask for it before they send anything new.
QString ReceiptDialog::record() const
{
    return FinanceKeptWrites::receiptRecord(m_args.entity);
}

// Starts a new write on each call, so it must not be used to repeat a payment. A repeat belongs to
// resendKept(), which sends the kept one.
QCoro::Task<Rows> ReceiptDialog::sendPayment(Row fields)
{
    OutboxWrite write = FinanceKeptWrites::newWrite(record() + QStringLiteral("/Payment"),
                                                    QStringLiteral("DebtReceipt.Payment.Add"), fields);
    return FinanceKeptWrites::send(m_args.service, m_args.session, std::move(write));
}

// Settles all that is kept for the customer and rebuilds the draft from the answers. Returns true
// only when a receipt turned out to be made; receiptMade() has then dealt with the dialog. On
// false, unless the dialog is gone, the payments were asked for again, busy is cleared and the
// message is set.
QCoro::Task<bool> ReceiptDialog::resendKept()
{
    QPointer<ReceiptDialog> self(this);
    QCoro::Task<QList<KeptWriteRule::Answer>> settling =
        FinanceKeptWrites::settle(m_args.service, m_args.session, record());
    const QList<KeptWriteRule::Answer> answers = co_await std::move(settling);
    if (!self) {
        co_return false;
    }
    std::optional<KeptWriteRule::Answer> receipt;
    for (const KeptWriteRule::Answer &answer : answers) {
        if (answer.write.action == u"DebtReceipt.Create") {
            receipt = answer;
        }
    }
    const QString sentence = FinanceKeptWrites::sentenceOf(answers);
    if (receipt && receipt->answer == KeptWriteAnswer::applied) {
        // Made once, by the answer to its own id: the document it names is shown and printed.
        QCoro::Task<void> made = receiptMade(receipt->reply, sentence);
        co_await std::move(made);
        co_return true;
    }
    const bool waiting = FinanceKeptWrites::anyUnanswered(answers);
    // Tells a receipt in doubt from a payment in doubt, since the two are retried with different
    // buttons. If the payment was answered but the receipt was not, this is true and
    // paymentUnanswered stays false.
    m_draft.createUnanswered = waiting && receipt.has_value() && receipt->answer == KeptWriteAnswer::unanswered;
    // The payments shown become the back end's again; what was said stays above them.
    QString told = sentence;
    try {
        QCoro::Task<Rows> read = call(QStringLiteral("DebtReceipt.Payment.Query"));
        Rows payments = co_await std::move(read);
        if (!self) {
            co_return false;
        }
        if (takePayments(std::move(payments)) && m_draft.remaining()) {
            m_draft.texts[QStringLiteral("Valor")] = OfficeNumber::debtField(*m_draft.remaining());
        } else {
            told = m_draft.errorText;
        }
    } catch (...) {
        if (!self) {
            co_return false;
        }
        // The settled answers still count when only this read fails: no error is raised, but the
        // payments shown are no longer taken as confirmed.
        m_draft.paymentsConfirmed = false;
    }
    // Worked out after the read, because remaining() depends on the payments just taken. A receipt
    // without an answer goes first, so the two flags are never both set here.
    m_draft.paymentUnanswered = waiting && !m_draft.createUnanswered && m_draft.remaining().has_value();
    if (m_draft.createUnanswered) {
        told = QString::fromUtf8(receiptCreateUnanswered);
    } else if (waiting) {
        told = QString::fromUtf8(receiptUnansweredPayment);
    }
    m_draft.errorText = told;
    m_draft.busy = false;
    refresh();
    co_return false;
}

// The common end for a receipt known to exist, reached from finish() and from resendKept(). It
// looks up the document to print and closes the dialog; if that document cannot be found, the
// dialog stays open with a message. The sentence is what a resend had to say and stands above that
// message.
QCoro::Task<void> ReceiptDialog::receiptMade(Rows answer, QString sentence)
{
    QPointer<ReceiptDialog> self(this);
    QString document;
    for (const Row &row : answer) {
        if (OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))) {
            document = row.value(QStringLiteral("Documento")).trimmed();
        }
    }
    // Set before the first wait, so that neither a failed read nor another press can lead to a
    // second receipt.
    m_draft.created = true;
    m_draft.createUnanswered = false;
    Rows printed;
    if (!document.isEmpty()) {
        // Read only to show and print the document the answer names.
        try {
            QCoro::Task<Rows> read = createdDocuments(Row{{QStringLiteral("Entidade"), m_args.entity}});
            const Rows listed = co_await std::move(read);
            // The query is made by customer and may list other documents as well; only the one
            // named in the answer is printed. An error here is swallowed because the receipt
            // exists either way: it merely leaves nothing to print.
            for (const Row &row : listed) {
                if (row.value(QStringLiteral("Documento")).trimmed() == document) {
                    printed.append(row);
                }
            }
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    m_draft.busy = false;
    if (printed.isEmpty()) {
        // Made, though not read back to print: said, and from here only "Cancelar".
        m_draft.errorText = sentence.isEmpty() ? QString::fromUtf8(receiptMadeNotRead)
                                               : sentence + QLatin1Char('\n') + QString::fromUtf8(receiptMadeNotRead);
        refresh();
        co_return;
    }
    m_draft.errorText.clear();
    refresh();
    // Copied out before closing, since the dialog may not outlive it. For the same reason the
    // printing task below is started without the dialog as its owner.
    std::function<QCoro::Task<void>(Row row)> onPrint = m_args.onPrintDocument;
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        done(QDialog::Accepted);
    }
    TaskRunner::run(nullptr, receiptPrintEach(std::move(onPrint), std::move(printed)));
}

// A reply without the confirmation throws instead of giving an empty list, so "could not ask" is
// not mistaken for "no documents". Rows without a positive document number are left out.
QCoro::Task<Rows> ReceiptDialog::createdDocuments(Row fields)
{
    QCoro::Task<Rows> sent = call(QStringLiteral("DebtReceipt.Created.Query"), std::move(fields));
    const Rows reply = co_await std::move(sent);
    if (!receiptReplyHolds(reply, QStringLiteral("Confirmed"))) {
        throw QuenzorException(QStringLiteral("Não foi possível consultar a confirmação do recibo."),
                               QStringLiteral("SERVICE_ERROR"), false);
    }
    Rows listed;
    for (const Row &row : reply) {
        if (OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))) {
            listed.append(row);
        }
    }
    co_return listed;
}

// Checks in a fixed order: a kept write is repeated first, then the payments must be confirmed,
// then the fields complete. Only after that is a new receipt written, so a press never starts one
// while an earlier write is still in doubt.
QCoro::Task<void> ReceiptDialog::finish()
{
    if (m_draft.created || m_draft.busy) {
        co_return;
    }
    QPointer<ReceiptDialog> self(this);
    // A receipt or payment left without an answer goes again as it went, and this press is that
    // retry: never a second receipt.
    if (FinanceKeptWrites::holds(*m_args.service, m_args.session, record())) {
        m_draft.busy = true;
        m_draft.errorText.clear();
        refresh();
        QCoro::Task<bool> resent = resendKept();
        co_await std::move(resent);
        co_return;
    }
    // Comes after the retry above, which must stay possible even when the payments could not be
    // read.
    if (!m_draft.paymentsConfirmed) {
        co_return;
    }
    const std::optional<mpz_class> left = m_draft.remaining();
    // The rest must be exactly 0. Payments of 6000 and 4000 cents settle a total of 10000; with
    // the 6000 alone, 4000 is left and nothing is sent. An empty payment list is refused whatever
    // the total.
    if (m_draft.documentType.isEmpty() || m_draft.series.isEmpty() || m_draft.payments.isEmpty() || !left || *left != 0) {
        m_draft.errorText = QStringLiteral("Preencha o tipo, a série e confirme os pagamentos completos na grelha.");
        refresh();
        co_return;
    }
    m_draft.busy = true;
    m_draft.errorText.clear();
    refresh();
    OutboxWrite write = FinanceKeptWrites::newWrite(record() + QStringLiteral("/Create"),
                                                    QStringLiteral("DebtReceipt.Create"), receiptFields());
    Rows answer;
    // Carries the exception out of the catch block, where the resend below could not be awaited.
    std::exception_ptr failed;
    try {
        QCoro::Task<Rows> creating = FinanceKeptWrites::send(m_args.service, m_args.session, std::move(write));
        answer = co_await std::move(creating);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failed && FinanceKeptWrites::holds(*m_args.service, m_args.session, record())) {
        // No answer: the same receipt goes once more as it went, under its id; still none, it
        // stays kept and "Processar recebimento" sends it again.
        QCoro::Task<bool> resent = resendKept();
        co_await std::move(resent);
        co_return;
    }
    if (failed) {
        m_draft.busy = false;
        {
            // Refused in words (nothing was made), or not kept: said as it is.
            m_draft.createUnanswered = false;
            m_draft.errorText = OfficeFailureText::describe(failed);
        }
        refresh();
        co_return;
    }
    if (!receiptReplyHolds(answer, QStringLiteral("Success"))) {
        // Answered, but not as made: from here only "Cancelar", and the documents are looked at.
        m_draft.busy = false;
        // Marked as created although it is in doubt: this disables the button and makes reject()
        // report a change, so that the debts are read again.
        m_draft.created = true;
        m_draft.errorText = QStringLiteral("Não foi possível confirmar a criação. Não repita sem consultar os documentos.")
            + QLatin1Char('\n') + QString::fromUtf8(receiptDoNotRepeat);
        refresh();
        co_return;
    }
    co_await receiptMade(std::move(answer), QString());
}

// Gives true when a receipt was made or may have been, which tells the caller to read the debts
// again. Closing without a result, or with a plain rejection, gives false.
QCoro::Task<bool> showReceiptDialog(QWidget *context, ReceiptDialogArgs args)
{
    Navigator *navigator = Navigator::of(context);
    // The service is checked before the arguments are moved into the dialog, which uses the
    // pointer without testing it again.
    if (!navigator || !args.service) {
        co_return false;
    }
    auto *dialog = new ReceiptDialog(std::move(args));
    // Loading is started before the dialog is shown and goes on while this task waits for the
    // result.
    TaskRunner::run(dialog, dialog->load());
    const RouteResult result = co_await navigator->showDialog(dialog);
    co_return result && result->toBool();
}
