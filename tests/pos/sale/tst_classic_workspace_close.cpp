/*
 * Closes sales through the classic workspace against a fake back end and scripted pages, then
 * checks the requests sent, the input handed to the document and the state the workspace is left
 * in. A workspace test sets up the back end and the pages, starts a workspace on them, runs the
 * close and waits until it is idle before judging the result. The back end's switches and the
 * payment script shape the close, so they are set before it runs. Other tests call the snapshot,
 * the reply judge and the fiscal read-back directly, without a workspace.
 */
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/snack_bar.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_reply_judge.h"
#include "pos/sale/close/classic_payment_snapshot.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/sale/close/classic_sale_close.h"
#include "pos/sale/payment/classic_payment_state.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using CloseLine = CloseSaleBackend::Line;

namespace {

// Expected when the close was sent but the ticket still reads as open afterwards.
const QString pendingText = QStringLiteral("Fecho pendente de confirmação. Consulte o histórico.");
// Expected when the ticket is closed but six fiscal reads brought no fiscal identity; no preview
// is shown then.
const QString closeNoFiscalText = QStringLiteral("Documento fechado, mas os dados fiscais definitivos ainda não "
                                            "estão disponíveis. Consulte o histórico antes de imprimir.");

// Amounts are text with a decimal point, such as "5.00", the form the tests also expect in the
// requests.
PosInvoicePaymentPart closePart(const QString &type, const QString &method, const QString &amount)
{
    PosInvoicePaymentPart closePart;
    closePart.paymentType = type;
    closePart.method = method;
    closePart.amount = amount;
    return closePart;
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
// "_data", so a renamed test must take its data slot along. Each data row runs as a test of its
// own, with its own init and cleanup.
class TestClassicWorkspaceClose : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so it is shared between tests; init passes it to the reset
    // before each of them.
    FakePlugins m_fakes;

    // A failed QVERIFY in here leaves only this helper: the failure is recorded, but the calling
    // test goes on to its next line.
    static void closeSale(ClassicWorkspace &workspace, bool quick)
    {
        // An ok outcome says that the task ran through, not that a document was issued. The
        // refused closes below pass this check too and are told apart by workspace->message().
        QVERIFY(awaitTask(workspace.newClose()->run(QStringLiteral("0"), quick)).ok());
    }

    // Started, then closed ("Quick" or through the payment page) until idle; nothing when it
    // did not start, the close failed or it never went idle.
    static std::unique_ptr<ClassicWorkspace> closedCloseWorkspace(CloseSaleBackend &sale, ScriptedClosePages &pages,
                                                                  bool quick)
    {
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        // The order matters: the null check guards the two steps after it, and the wait for idle
        // makes sense only once the close has run. The wait gives up after 5000 ms.
        if (!workspace || !awaitTask(workspace->newClose()->run(QStringLiteral("0"), quick)).ok()
            || !KivoTest::waitFor([&] { return !workspace->isBusy(); }, 5000)) {
            // QVERIFY expands to a plain return by default, which does not fit a function with a
            // result. The null pointer hands the failure to the caller, which checks it with
            // QVERIFY.
            return nullptr;
        }
        return workspace;
    }

    static QString field(const FakeBackend::Request &request, const char *name)
    {
        return request.field(QString::fromLatin1(name));
    }


    // The payment page as a cashier speaking `language` answers it: the total in cash.
    static QCoro::Task<std::optional<ClassicPaymentRequest>> cashIn(QString language, ClassicPaymentScreenArgs args)
    {
        // Both parameters are taken by value, so the coroutine frame owns them. The state is built
        // from args without moving it, because args.documentType is read again below.
        ClassicPaymentState state(args, PosText::fromCode(language));
        // The sample's series of the document, as the page reads it.
        state.document().seriesLoaded(state.document().startSeriesLoad(), args.documentType,
                                      {Row{{QStringLiteral("Serie"), QStringLiteral("A")}}});
        // No payment part is entered first. The test using this helper expects finish to yield a
        // cash payment by itself, sent as POS.Payment.Add with "Numerário".
        const ClassicPaymentState::FinishOutcome outcome = state.finish();
        // Any other outcome means the page would not close, so it answers like a page left without
        // a request.
        if (outcome.kind != ClassicPaymentState::FinishOutcome::Kind::close) {
            co_return std::nullopt;
        }
        co_return outcome.request;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5));
    }
    // Qt Test calls cleanup after a failed test as well, so timings set for one test do not carry
    // over into the next.
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // The snapshot must not depend on the order in which the lines arrive: they go in as b, a and
    // come out as a, b. The expected texts are exact, so a change in escaping, sorting or number
    // format shows up here.
    void snapshotIsStable()
    {
        LinhaPos b;
        b.numeroLinha = QStringLiteral("2");
        // The quote is escaped twice, because each line is written as a JSON array and that text
        // is then a string in the outer array. CAF"011 becomes CAF\"011 in the line and CAF\\\"011
        // in the whole.
        b.referencia = QStringLiteral("CAF\"011");
        b.quantidade = QStringLiteral("1");
        b.valor = QStringLiteral("1.30");
        b.valorLinhaTotal = QStringLiteral("1.30");
        LinhaPos a;
        a.numeroLinha = QStringLiteral("10");
        a.referencia = QStringLiteral("Água");
        a.quantidade = QStringLiteral("2");
        a.valor = QStringLiteral("0.80");
        a.valorLinhaTotal = QStringLiteral("1.60");
        // "10" sorts before "2": code units, not numbers.
        QCOMPARE(ClassicPaymentSnapshot::text(QStringLiteral("0"), QStringLiteral("41"), 12.5, {b, a}),
                 QStringLiteral("[\"0\",\"41\",12.5,[\"[\\\"10\\\",\\\"Água\\\",\\\"2\\\",\\\"0.80\\\",\\\"1.60\\\"]\","
                                "\"[\\\"2\\\",\\\"CAF\\\\\\\"011\\\",\\\"1\\\",\\\"1.30\\\",\\\"1.30\\\"]\"]]"));
        // Null strings become "", while a missing number becomes null rather than 0, so a missing
        // number and a zero give different snapshots.
        QCOMPARE(ClassicPaymentSnapshot::text(QString(), QString(), std::nullopt, {}), QStringLiteral("[\"\",\"\",null,[]]"));
        // A whole number keeps one decimal: 10 gives "10.0", whereas 12.5 above is written as it
        // is.
        QCOMPARE(ClassicPaymentSnapshot::number(10), QStringLiteral("10.0"));
        // The digits are not rounded for display: 0.1 + 0.2 in binary floating point is not 0.3,
        // and the text must say so.
        QCOMPARE(ClassicPaymentSnapshot::number(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        // In exponent form the mantissa keeps its ".0" too, and the exponent carries its sign.
        QCOMPARE(ClassicPaymentSnapshot::number(1e21), QStringLiteral("1.0e+21"));
        QCOMPARE(ClassicPaymentSnapshot::jsonString(QStringLiteral("a\tb\x01")), QStringLiteral("\"a\\tb\\u0001\""));
    }

    // soapOk and closeFailed are not opposites. "NOT OK" and NOK give false for both, so a reply
    // can be neither a success nor a stated failure. The message is checked for successful replies
    // as well, where it is merely the fallback text.
    void replyJudges_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("soapOk");
        QTest::addColumn<bool>("closeFailed");
        QTest::addColumn<QString>("message");
        const QString server = QStringLiteral("Erro do servidor ao fechar o documento.");
        // The fallback for replies that name no reason the judge knows.
        const QString unconfirmed = QStringLiteral("Não foi possível confirmar o fecho do documento.");
        const QString numbering = QStringLiteral("Série/numeração deste documento não configurada no servidor.");
        QTest::newRow("plain OK element") << "<Table><Status>OK</Status></Table>" << true << false << unconfirmed;
        QTest::newRow("NOT OK is a refusal") << "<r>NOT OK</r>" << false << false << unconfirmed;
        // A code starting with Erro_ outweighs the OK element next to it.
        QTest::newRow("Erro_ code") << "<Codigo_Erro>Erro_Talao_Fechado</Codigo_Erro><OK>OK</OK>" << false << true
                                    << unconfirmed;
        // The inner XML arrives escaped and there is no OK in it, yet the reply counts as a
        // success.
        QTest::newRow("escaped MobResponse") << "<MobResult>&lt;MobResponse&gt;1&lt;/MobResponse&gt;</MobResult>"
                                             << true << false << unconfirmed;
        // NOK takes away the success that the OK beside it would give, but does not make the close
        // a stated failure.
        QTest::newRow("NOK beside OK") << "<a>OK</a><b>NOK</b>" << false << false << unconfirmed;
        // The bare presence of ErrorCode has an effect: although it is empty and the Status is OK,
        // soapOk turns false and the message becomes the server error. Only closeFailed stays
        // false.
        QTest::newRow("empty ErrorCode does not fail a close")
            << "<Table><Status>OK</Status><ErrorCode></ErrorCode></Table>" << false << false << server;
        QTest::newRow("Status FAIL") << "<Table><Status>FAIL</Status></Table>" << false << true << unconfirmed;
        // The Status is recognised through its escaped markup, and the loose "ok" after it does
        // not rescue the reply.
        QTest::newRow("escaped Status ERRO") << "&lt;Status&gt;ERRO&lt;/Status&gt; ok" << false << true << unconfirmed;
        QTest::newRow("series code in any case") << "<Erro>eRRo_TALAO_serie_NULA</Erro>" << false << true << numbering;
        // The fault's own text, "x", does not reach the cashier; the fixed server message stands
        // in for it.
        QTest::newRow("fault") << "<soap:Fault><faultstring>x</faultstring></soap:Fault>" << false << true << server;
        // The code is found without any markup around it. The message is put together from the
        // field's label and the word for "required", which requiredFieldReasons checks in other
        // languages.
        QTest::newRow("tax id required") << "Erro_Talao_Contribuinte_Obrigatorio" << false << true
                                         << QStringLiteral("NIF: Obrigatório.");
        // One code can stand for several fields, which are then listed before a single
        // "Obrigatório".
        QTest::newRow("credit note reference")
            << "ERRO_NOTA_CREDITO_REFERENCIA_OBRIGATORIA" << false << true
            << QStringLiteral("Tipo de documento, Série, Número, Motivo: Obrigatório.");
        // "bookings" contains the letters ok, but OK must stand as a word of its own to count.
        QTest::newRow("ok only inside a word") << "<bookings/>" << false << false << unconfirmed;
    }

    void replyJudges()
    {
        QFETCH(QString, reply);
        QFETCH(bool, soapOk);
        QFETCH(bool, closeFailed);
        QFETCH(QString, message);
        // The message column is written in Portuguese, so the language is fixed here and does not
        // follow the configured one.
        const PosText pt = PosText::fromCode(QStringLiteral("pt"));
        QCOMPARE(ClassicCloseReplyJudge::soapOk(reply), soapOk);
        QCOMPARE(ClassicCloseReplyJudge::temErroFecho(reply), closeFailed);
        QCOMPARE(ClassicCloseReplyJudge::mensagemErroFecho(reply, pt), message);
    }

    // A required field reads as a sentence in each language's own typography.
    void requiredFieldReasons_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // French puts a space before the colon, here the no-break space U+00A0, so that the colon
        // cannot wrap onto a line of its own.
        QTest::newRow("fr") << "fr" << QStringLiteral("N° TVA\u00a0: Obligatoire.");
        // The label ends in the full stop of its abbreviation; the colon follows it directly, with
        // no space between.
        QTest::newRow("de") << "de" << QStringLiteral("USt-IdNr.: Pflichtfeld.");
    }
    void requiredFieldReasons()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        const PosText texts = PosText::fromCode(code);
        QCOMPARE(ClassicCloseReplyJudge::mensagemErroFecho(QStringLiteral("Erro_Talao_Contribuinte_Obrigatorio"), texts),
                 message);
    }

    // Codes are trimmed and matched in any case: " n " is looked up as N. The last two checks
    // cover a code with no label and a blank one.
    void paymentLabels()
    {
        const PosText pt = PosText::fromCode(QStringLiteral("pt"));
        QCOMPARE(ClassicCloseReplyJudge::paymentLabel(QStringLiteral(" n "), pt), QStringLiteral("Dinheiro"));
        QCOMPARE(ClassicCloseReplyJudge::paymentLabel(QStringLiteral("m"), pt), QStringLiteral("Multibanco"));
        QCOMPARE(ClassicCloseReplyJudge::paymentLabel(QStringLiteral(" tr "), pt), QStringLiteral("Transferência"));
        // An unknown code is shown itself, trimmed and in upper case, so the payment does not go
        // unnamed.
        QCOMPARE(ClassicCloseReplyJudge::paymentLabel(QStringLiteral(" zz "), pt), QStringLiteral("ZZ"));
        QCOMPARE(ClassicCloseReplyJudge::paymentLabel(QStringLiteral("  "), pt), QStringLiteral("Pagamento"));
    }

    // Follows one quick close from end to end: the order of the requests, the fields in them, the
    // input for the document and the emptied workspace.
    void quickClosesInCashAndShowsTheDocument()
    {
        CloseSaleBackend sale;
        sale.useDocumentType(QStringLiteral("VB"));
        // One line of quantity 1 at 1250 cents, which gives the 12.50 expected in the payment, the
        // paid amount and the total.
        sale.setCounterTicket({{QStringLiteral("BEB011"), QStringLiteral("Vinho verde, garrafa"), 1, 1250}});
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        // Kept now because the close empties the workspace's ticket number, and the document's
        // internalId is compared with it later.
        const QString ticket = workspace->ticket().talao();
        // Drops the requests made while the workspace started, so that the sequence below holds
        // those of the close.
        sale.backend.clearRequests();

        closeSale(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(pages.calls().payments.size(), 0);
        // Writes and the reads after the close, in order (ticket reads named by their version).
        QStringList sent;
        for (const FakeBackend::Request &request : sale.backend.requests()) {
            // Ticket and fiscal data are read through the same action; version 2.0 marks the
            // fiscal read.
            if (request.action == u"POS.Get" && request.version == u"2.0") {
                sent << QStringLiteral("fiscal");
            } else if (request.action == u"POS.Get") {
                sent << QStringLiteral("ticket");
            } else if (request.action.startsWith(u"POS.Payment") || request.action == u"POS.Close"
                       || request.action == u"Pos.IVA") {
                sent << request.action;
            }
        }
        // Re-reads, payments, close, one confirming read, the fiscal data and the tax summary.
        sent.removeDuplicates(); // the first of each, in order
        // Starting at POS.Payment.Clear cuts off the re-reads before the payments. The confirming
        // ticket read is missing from the expected list because removeDuplicates kept only the
        // earlier "ticket" entry; the loops below look for it in the full request list.
        QCOMPARE(sent.mid(sent.indexOf(QStringLiteral("POS.Payment.Clear"))),
                 QStringList({QStringLiteral("POS.Payment.Clear"), QStringLiteral("POS.Payment.Add"),
                              QStringLiteral("POS.Close"), QStringLiteral("fiscal"), QStringLiteral("Pos.IVA")}));
        // Between the close and the fiscal data the ticket was seen gone from the table.
        const QList<FakeBackend::Request> all = sale.backend.requests();
        qsizetype closeAt = -1;
        qsizetype fiscalAt = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            // Overwritten at each match, so closeAt ends at the last close, while fiscalAt keeps
            // the first fiscal read because it is set only while still negative.
            closeAt = all[i].action == u"POS.Close" ? i : closeAt;
            const bool fiscal = all[i].action == u"POS.Get" && all[i].version == u"2.0";
            fiscalAt = fiscalAt < 0 && fiscal ? i : fiscalAt;
        }
        bool confirmed = false;
        // If no fiscal read was found, fiscalAt is still -1, the loop does not run and the check
        // after it fails.
        for (qsizetype i = closeAt + 1; i < fiscalAt; ++i) {
            // The version need not be tested here: fiscalAt is the first read with version 2.0, so
            // any POS.Get before it is a ticket read.
            confirmed = confirmed || all[i].action == u"POS.Get";
        }
        QVERIFY(confirmed);
        QCOMPARE(sale.fiscalReads, 1);
        const FakeBackend::Request add = sale.requests(QStringLiteral("POS.Payment.Add")).first();
        QCOMPARE(field(add, "Payment_Type"), QStringLiteral("N"));
        // The request carries "Numerário", not the label "Dinheiro" that paymentLabel gives for
        // the same type N.
        QCOMPARE(field(add, "Method"), QStringLiteral("Numerário"));
        QCOMPARE(field(add, "Amount"), QStringLiteral("12.50"));
        const FakeBackend::Request closeRequest = sale.requests(QStringLiteral("POS.Close")).first();
        // The 12.50 has already gone out with POS.Payment.Add, so the close itself carries 0.
        QCOMPARE(field(closeRequest, "Amount"), QStringLiteral("0"));
        QCOMPARE(field(closeRequest, "Payment_Type"), QStringLiteral("N"));
        QCOMPARE(field(closeRequest, "Serie"), QStringLiteral("A"));
        QCOMPARE(field(closeRequest, "Doc_Type"), QStringLiteral("VB"));
        // The fiscal read is the last POS.Get: the ticket is not read again once the fiscal data
        // is in.
        QCOMPARE(sale.requests(QStringLiteral("POS.Get")).last().version, QStringLiteral("2.0"));

        QCOMPARE(pages.calls().invoices.size(), 1);
        const PosInvoiceInput input = pages.calls().invoices.first();
        QCOMPARE(input.customerTaxId, QString());
        QCOMPARE(input.session.empresa, QStringLiteral("x"));
        QCOMPARE(input.discounts, QStringLiteral("0,00")); // an undiscounted sale takes nothing off
        QCOMPARE(input.documentType, QStringLiteral("VB"));
        QVERIFY(input.fiscal.hasFiscalIdentity());
        // The tax contained in the 12.50; the netSubtotal checked below is what remains, 12.50 -
        // 2.34 = 10.16.
        QCOMPARE(input.taxes, QStringLiteral("2.34"));
        QCOMPARE(input.taxSummaries.size(), 1);
        QCOMPARE(input.lines.size(), 1);
        QCOMPARE(input.lines.first().referencia, QStringLiteral("BEB011"));
        QCOMPARE(input.table, QStringLiteral("0"));
        QCOMPARE(input.paidAmount, QStringLiteral("12.50"));
        QCOMPARE(input.paymentType, QStringLiteral("N"));
        QCOMPARE(input.netSubtotal, QStringLiteral("10.16"));
        QCOMPARE(input.internalId, ticket);
        QCOMPARE(input.serviceCharge, QStringLiteral("0"));
        QCOMPARE(input.total, QStringLiteral("12.50"));
        // A quick close has no list of parts; its single payment reaches the document as
        // paidAmount and paymentType.
        QVERIFY(pages.calls().invoiceOptions.first().paymentParts.isEmpty());
        // Compared with freshly built options, so the test asks for the default name without
        // fixing its wording.
        QCOMPARE(pages.calls().invoiceOptions.first().clienteNome, PosInvoiceOptions().clienteNome);

        QCOMPARE(pages.calls().previews.size(), 1);
        // The workspace is ready for the next sale: no ticket, no customer, no message, and still
        // on table 0.
        QCOMPARE(workspace->ticket().talao(), QString());
        QVERIFY(!workspace->customer().customer().customer);
        QCOMPARE(workspace->ticket().activeMesa(), QStringLiteral("0"));
        QVERIFY(!workspace->message());
    }

    void paymentPageDecidesPayments_data()
    {
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<QList<PosInvoicePaymentPart>>("parts");
        QTest::addColumn<QStringList>("added"); // Payment_Type of each POS.Payment.Add
        // Payment_Type of the close itself, which follows the first part when there are several.
        QTest::addColumn<QString>("closeType");
        QTest::addColumn<QString>("closeAmount");
        // 5.00 + 7.50 covers the 12.50 of the ticket. With multibanco first, the close goes out as
        // M although the larger part is cash.
        QTest::newRow("two parts, multibanco first")
            << QStringLiteral("FS")
            << QList<PosInvoicePaymentPart>{closePart(QStringLiteral("M"), QStringLiteral("Multibanco"), QStringLiteral("5.00")),
                                            closePart(QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("7.50"))}
            << QStringList{QStringLiteral("M"), QStringLiteral("N")} << QStringLiteral("M") << QStringLiteral("0");
        // With no parts, neither POS.Payment.Clear nor POS.Payment.Add is sent, and the close
        // carries the whole 12.50 itself.
        QTest::newRow("TL records no payment") << QStringLiteral("TL") << QList<PosInvoicePaymentPart>{}
                                               << QStringList{} << QStringLiteral("N") << QStringLiteral("12.50");
    }

    // The page's answer, not the arguments it was opened with, decides what is sent: the page
    // opens with FS in both rows, and the TL row still closes as TL.
    void paymentPageDecidesPayments()
    {
        QFETCH(QString, documentType);
        QFETCH(QList<PosInvoicePaymentPart>, parts);
        QFETCH(QStringList, added);
        QFETCH(QString, closeType);
        QFETCH(QString, closeAmount);
        CloseSaleBackend sale;
        sale.setCounterTicket({{QStringLiteral("BEB011"), QStringLiteral("Vinho verde, garrafa"), 1, 1250}});
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(documentType, QStringLiteral("12.50"));
        // Replaces the parts of the prepared cash request, so that the row alone decides them.
        request.paymentParts = parts;
        pages.answerPayment(request);
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        sale.backend.clearRequests();

        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(pages.calls().payments.size(), 1);
        const ClassicPaymentScreenArgs args = pages.calls().payments.first();
        QCOMPARE(args.totalCents, 1250);
        QCOMPARE(args.documentType, QStringLiteral("FS"));
        QCOMPARE(args.positionKind, QStringLiteral("Posição"));
        QVERIFY(args.hidePosition);
        QVERIFY(!args.onJoinTables); // no joins on a counter without tables
        QCOMPARE(args.seller, QStringLiteral("1"));
        QStringList types;
        for (const FakeBackend::Request &add : sale.requests(QStringLiteral("POS.Payment.Add"))) {
            types << field(add, "Payment_Type");
        }
        // Compares the order as well as the types: the parts are sent in the order in which the
        // page returned them.
        QCOMPARE(types, added);
        // The earlier payments are cleared once for the whole list, not once per part.
        QCOMPARE(sale.requests(QStringLiteral("POS.Payment.Clear")).size(), added.isEmpty() ? 0 : 1);
        const QList<FakeBackend::Request> closes = sale.requests(QStringLiteral("POS.Close"));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(field(closes.first(), "Payment_Type"), closeType);
        QCOMPARE(field(closes.first(), "Amount"), closeAmount);
        QCOMPARE(field(closes.first(), "Doc_Type"), documentType);
        // TL is not a document the sample issues: what matters is what was sent.
        if (documentType == u"FS") {
            QCOMPARE(pages.calls().previews.size(), 1);
            QCOMPARE(pages.calls().invoiceOptions.first().paymentParts, parts);
        }
    }

    // The cashier's language names the payment on the page only: the back end stores the name
    // the company's documents use, and the document prints the till's Portuguese word for it.
    void paymentMethodInTheDocumentsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("onThePage");
        // A code with a region is accepted as well as a bare language.
        QTest::newRow("German cashier") << "de-DE" << "Bargeld";
        QTest::newRow("Italian cashier") << "it" << "Contanti";
        QTest::newRow("Portuguese cashier") << "pt" << "Dinheiro";
    }
    // One cash payment goes by different names: the cashier's word on the page, "Numerário" in the
    // request and the database, and "Dinheiro" on paper. Each is checked where it appears, so that
    // none leaks into another's place.
    void paymentMethodInTheDocumentsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, onThePage);
        // Set before the workspace is created, so that it starts under the cashier's language.
        PosLocaleController::useConfiguredCode(language);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        // The lambda is no coroutine itself; it hands copies to cashIn, whose frame then owns them
        // for as long as the page is open.
        pages.scriptPayment([language](ClassicPaymentScreenArgs args) { return cashIn(language, std::move(args)); });
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());
        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));

        // A second state built from the arguments the page received; it is only asked for its
        // label and finishes nothing.
        ClassicPaymentState page(pages.calls().payments.first(), PosText::fromCode(language));
        QCOMPARE(page.paymentLabel(QStringLiteral("N")), onThePage);
        QCOMPARE(field(sale.requests(QStringLiteral("POS.Payment.Add")).first(), "Method"), QStringLiteral("Numerário"));
        // Reads the stored value from the sample's database rather than from the request, taking
        // the newest payment by its id.
        QSqlQuery stored(sale.sample->database());
        QVERIFY(stored.exec(QStringLiteral("SELECT method FROM ticket_payments ORDER BY id DESC LIMIT 1")) && stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("Numerário"));
        QCOMPARE(pages.calls().previews.size(), 1);
        const QString paper =
            PosInvoicePortugalTextFormatter::format(pages.calls().previews.first(), PosDocumentLanguage::none).join(u'\n');
        // The paper names cash with the till's one Portuguese word, whatever went on the wire.
        QVERIFY2(paper.contains(QStringLiteral("Dinheiro")) && !paper.contains(QStringLiteral("Numerário")),
                 qPrintable(paper));
        // In the Portuguese row the page and the paper share the word "Dinheiro", so looking for
        // its absence would contradict the check before.
        if (onThePage != u"Dinheiro") {
            QVERIFY2(!paper.contains(onThePage), qPrintable(paper));
        }
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    // The page answers VM, but the request goes out under the company's type VB, with payment type
    // CC and amount 0; the database then holds a VM document for the ticket.
    void tablePreviewClosesUnderTheCompanyType()
    {
        CloseSaleBackend sale;
        sale.useDocumentType(QStringLiteral("VB"));
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(QStringLiteral("VM"), QStringLiteral("3.90"));
        request.taxId = QStringLiteral("999999990");
        pages.answerPayment(request);
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        sale.backend.clearRequests();
        const QString previewed = workspace->ticket().talao();
        // Noted before the close, to be compared with the copy that is open afterwards.
        const qsizetype lines = workspace->ticket().ticketLines().size();

        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());

        // The page's answer contains a tax id, yet a preview sends no Pos.Vat request for it, and
        // no payments either.
        QVERIFY(sale.requests(QStringLiteral("Pos.Vat")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Clear")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Add")).isEmpty());
        const FakeBackend::Request close = sale.requests(QStringLiteral("POS.Close")).first();
        QCOMPARE(field(close, "Doc_Type"), QStringLiteral("VB"));
        QCOMPARE(field(close, "Amount"), QStringLiteral("0"));
        QCOMPARE(field(close, "Payment_Type"), QStringLiteral("CC"));
        QCOMPARE(field(close, "Serie"), QStringLiteral("A"));
        // A preview, not a sale: the table's "Consulta de mesa", and a copy of the ticket open on
        // the table to go on with.
        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(pages.calls().previews.size(), 1);
        // Checked before the comparison, because an empty number would also differ from the
        // previewed one.
        QVERIFY(!workspace->ticket().talao().isEmpty());
        QVERIFY(workspace->ticket().talao() != previewed);
        QCOMPARE(workspace->ticket().ticketLines().size(), lines);
        QSqlQuery issued(sale.sample->database());
        // group_concat puts the types of all documents for the ticket into one value. Comparing it
        // with "VM" therefore also proves that exactly one was issued; a second would give "VM,VM"
        // or the like.
        QVERIFY(issued.exec(QStringLiteral("SELECT group_concat(document_type, ',') FROM documents WHERE ticket = %1")
                                .arg(previewed)));
        QVERIFY(issued.next());
        QCOMPARE(issued.value(0).toString(), QStringLiteral("VM"));
    }

    // The total rises from 290 to 410 cents while the page is open. The close must notice this,
    // send nothing and open the page again with the new total.
    void changedTicketReopensThePaymentPage()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        const GlobalData other = sale.data();
        // Another terminal adds to the ticket while the payment page is open.
        pages.scriptPayment([other](ClassicPaymentScreenArgs) -> QCoro::Task<std::optional<ClassicPaymentRequest>> {
            co_await PosService::insertPOS(QStringLiteral("I"), other, QStringLiteral("0"), QStringLiteral("00"), 1,
                                           QStringLiteral("BEB001"), QStringLiteral("1.0"));
            // The answer still carries 2.90, the total the cashier saw when the page opened.
            co_return cashRequest(QStringLiteral("FS"), QStringLiteral("2.90"));
        });
        auto workspace = closedCloseWorkspace(sale, pages, false);
        QVERIFY(workspace);

        QCOMPARE(pages.calls().payments.size(), 2);
        QCOMPARE(pages.calls().payments.first().totalCents, 290);
        QCOMPARE(pages.calls().payments.last().totalCents, 410);
        // Neither payment nor close may go out for the outdated total, so a ticket changed
        // elsewhere is not closed short.
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Add")).isEmpty());
        QCOMPARE(SnackBar::currentText(workspace.get()),
                 QStringLiteral("O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo total: 4,10."));
    }

    // A discount given on the page changes the total too, but must not be taken for a change from
    // another terminal: the page opens once and the close goes through.
    void discountOnThePaymentPageIsNoChange()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        // The shared pointer keeps the value alive outside the script that writes it. The optional
        // inside stays empty if the script never got as far as the discount.
        auto discounted = std::make_shared<std::optional<qint64>>();
        pages.scriptPayment([discounted](ClassicPaymentScreenArgs args) -> QCoro::Task<std::optional<ClassicPaymentRequest>> {
            const ClassicPaymentTicket ticket = co_await args.onApplyDiscount(10, 0);
            *discounted = ticket.first;
            // The request is made out for the discounted total, turned from cents into text with a
            // decimal point.
            co_return cashRequest(QStringLiteral("FS"), PosNumbers::pointCents(ticket.first));
        });
        auto workspace = closedCloseWorkspace(sale, pages, false);
        QVERIFY(workspace);

        QCOMPARE(pages.calls().payments.size(), 1);
        QVERIFY(discounted->has_value());
        // The first star goes through the shared pointer, the second through the optional, hence
        // the has_value check before it. Only a lower total is required, so the test does not
        // depend on how the discount is rounded.
        QVERIFY(**discounted < 290);
        QCOMPARE(sale.requests(QStringLiteral("POS.Discount")).size(), 1);
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QCOMPARE(pages.calls().previews.size(), 1);
    }

    // Closes one coffee of the 2.90 ticket. The 0.80 goes onto a ticket number of its own, and
    // 2.90 - 0.80 = 2.10 stays open under the old one.
    void partialCloseConfirmsItsRecord()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        // The test counts the difference, so it does not matter how many documents the sample
        // already holds.
        const int issuedBefore = sale.issuedDocuments();
        // A copy, so it keeps the line as it was even after the workspace has reloaded its lines.
        const LinhaPos coffee = workspace->ticket().lines().first();
        ClassicPaymentRequest request = cashRequest(QStringLiteral("FS"), QStringLiteral("0.80"));
        request.partialLines = {PosPartialCloseLine::fromLinha(coffee, 1)};
        pages.answerPayment(request);

        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QVERIFY(!workspace->message());
        QCOMPARE(pages.calls().previews.size(), 1);
        const PosInvoiceInput input = pages.calls().invoices.first();
        QVERIFY(input.internalId != ticket); // the issued ticket
        QCOMPARE(input.total, QStringLiteral("0.80"));
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Add")).isEmpty());
        // The rest of the ticket stays open: one coffee and the pastry.
        QCOMPARE(workspace->ticket().talao(), ticket);
        QCOMPARE(workspace->ticket().lines().size(), 2);
        QCOMPARE(workspace->ticket().totalCents().value_or(0), 210);
        // Once the partial close is confirmed, no pending record may remain for the ticket.
        QVERIFY(!sale.pendingCloseRecord(ticket));
    }

    void fiscalReadBack_data()
    {
        // Number of the fiscal read from which the back end supplies the identity; 0 means that it
        // never does.
        QTest::addColumn<int>("identityFrom");
        QTest::addColumn<int>("reads");
        QTest::addColumn<QString>("failure");
        // Two reads come back without identity and the third ends the search, so no further read
        // follows.
        QTest::newRow("identity at the third read") << 3 << 3 << QString();
        // After six reads the search stops and the cashier is told; nothing is previewed without
        // the fiscal data.
        QTest::newRow("none in six reads") << 0 << 6 << closeNoFiscalText;
    }

    void fiscalReadBack()
    {
        QFETCH(int, identityFrom);
        QFETCH(int, reads);
        QFETCH(QString, failure);
        CloseSaleBackend sale;
        sale.fiscalIdentityFromRead = identityFrom;
        ScriptedClosePages pages;
        auto workspace = closedCloseWorkspace(sale, pages, true);
        QVERIFY(workspace);

        QCOMPARE(sale.fiscalReads, reads);
        QCOMPARE(workspace->message().value_or(QString()), failure);
        QCOMPARE(pages.calls().previews.size(), failure.isEmpty() ? 1 : 0);
        QCOMPARE(pages.calls().invoices.size(), failure.isEmpty() ? 1 : 0);
        // The document exists either way: the table shows no ticket.
        QVERIFY(workspace->ticket().talao().isEmpty());
    }

    void fiscalReadsWaitBetweenReads()
    {
        CloseSaleBackend sale;
        sale.fiscalIdentityFromRead = 0;
        // A monotonic clock, so an adjustment of the system time during the test cannot distort
        // the measured wait.
        const auto started = std::chrono::steady_clock::now();
        const TaskOutcome<PosFiscalData> read =
            awaitTask(ClassicCloseReadBack::fiscalData(sale.data(), QStringLiteral("1"), std::chrono::milliseconds(60)));
        const auto elapsed = std::chrono::steady_clock::now() - started;
        QVERIFY(read.ok());
        QCOMPARE(sale.fiscalReads, 6);
        // 5 x 60 ms = 300 ms. Only a lower bound is checked, since a slow machine can make the
        // reads take longer but not shorter.
        QVERIFY(elapsed >= std::chrono::milliseconds(300)); // five waits, none before the first read
        // The last read without identity is what comes back.
        QVERIFY(!read.value->hasFiscalIdentity());
        QCOMPARE(read.value->fields.value(QStringLiteral("Talao")), QStringLiteral("1"));
    }

    // The close is answered, but the ticket stays open. It must then stay in the workspace, with
    // the pending message, no fiscal read and no preview.
    void ticketStillOpenAfterThreeReads()
    {
        CloseSaleBackend sale;
        sale.closeLeavesTicketOpen = true;
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        sale.backend.clearRequests();

        closeSale(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(*workspace->message(), pendingText);
        QCOMPARE(sale.fiscalReads, 0);
        QVERIFY(pages.calls().previews.isEmpty());
        QVERIFY(!workspace->ticket().talao().isEmpty());
        QStringList sent = sale.actions();
        sent.removeAll(QStringLiteral("POS.Lines"));
        // Counts the POS.Get requests after the close. fiscalReads was 0 above, so none of the six
        // is a fiscal read.
        QCOMPARE(sent.mid(sent.indexOf(QStringLiteral("POS.Close")) + 1).count(QStringLiteral("POS.Get")), 6);
    }

    // The tax summary is not essential: when it comes back blank, the document is shown without it
    // and the cashier gets no message.
    void blankTaxSummaryStillShowsTheDocument()
    {
        CloseSaleBackend sale;
        sale.blankIva = true;
        ScriptedClosePages pages;
        auto workspace = closedCloseWorkspace(sale, pages, true);
        QVERIFY(workspace);
        QVERIFY(!workspace->message());
        QVERIFY(pages.calls().invoices.first().taxSummaries.isEmpty());
        QCOMPARE(pages.calls().previews.size(), 1);
    }

    void refusedCloseShowsItsReason_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("series not configured")
            << QByteArray("<MobResponse><MobResult><Table><Erro>1</Erro><Codigo_Erro>ERRO_TALAO_SERIE_NULA</Codigo_Erro>"
                          "</Table></MobResult></MobResponse>")
            << QStringLiteral("Série/numeração deste documento não configurada no servidor.");
        // As in replyJudges, the fixed server message is shown and the fault's own "boom" is not.
        QTest::newRow("fault") << QByteArray("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring>"
                                             "</soap:Fault>")
                               << QStringLiteral("Erro do servidor ao fechar o documento.");
        // No answer, not a refusal: sent again as it was, still unanswered, it may be issued.
        QTest::newRow("empty") << QByteArray()
                               << QStringLiteral("O fecho do talão 1001 desta mesa (2,90, FS) foi enviado e a resposta não "
                                                 "chegou: pode já ter sido emitido. Fica guardado neste computador e é enviado "
                                                 "de novo, tal como foi pedido, no próximo fecho desta mesa.");
    }

    // Whether the close is refused or left unanswered, the same ticket stays in the workspace and
    // nothing is read back or previewed; only the message differs.
    void refusedCloseShowsItsReason()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        CloseSaleBackend sale;
        sale.closeReply = body;
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        closeSale(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(*workspace->message(), shown);
        QCOMPARE(workspace->ticket().talao(), ticket);
        QCOMPARE(sale.fiscalReads, 0);
        QVERIFY(pages.calls().previews.isEmpty());
    }
};

// Supplies main for this test class. Because the class with Q_OBJECT is declared in a .cpp file,
// its generated .moc has to be included below, or the meta-object code would be missing at link
// time.
QTEST_MAIN(TestClassicWorkspaceClose)
#include "test_wait.h"
#include "tst_classic_workspace_close.moc"
