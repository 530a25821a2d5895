// One office document's money as a clerk meets it in every place: the editor's read, the
// documents list, the open debt, the current account with its balance and the printed A4
// page carry the same figures to the cent; payments and receipts move the debt, and the back
// end refuses with its reason what would leave a wrong amount behind.
#include "handlers/print_tokens.h"
#include "pdftotext_reader.h"
#include "sample_office_client.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// One line of a document as the clerk types it. The members stay text so a row can send "22.50" or
// "5,00" unchanged to the back end. The tests fill them by position, as in {"3", "7.99", "15",
// "NOR"}, so their order must not change.
struct MoneyLine
{
    QString quantity;
    // Price of one unit before tax. Both decimal marks are used in the tests, the dot and the
    // comma.
    QString price;
    // Percentage taken off this line alone, before the general discounts: "15" on 3 × 7,99 = 23,97
    // leaves 20,37.
    QString discount;
    // The expected figures of this test take NOR at 23 %, INT at 13 % and RED at 6 %.
    QString vatCode;
};
using MoneyLines = QList<MoneyLine>;

// ISO form (yyyy-MM-dd), which the requests send for document, payment and period dates. The
// stored-credit-note test compares issued_on with a date written the same way.
QString moneyToday()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Cents as the back end's rows write them ("-12.30") and as a Portuguese page shows them.
QString rowAmount(qint64 cents)
{
    // The sign is written apart from the digits because whole division would lose it: -30 / 100 is
    // 0, yet the text must be "-0.30". Cents are padded to two digits, so 2506 gives "25.06" and 5
    // gives "0.05".
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(qAbs(cents) / 100).arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
}

// Only the decimal mark differs from the row form, as rowAmount groups no thousands: 3445 becomes
// "34,45". Both forms come from the same cents, so a page and a row can be compared to one
// expected figure.
QString pageAmount(qint64 cents)
{
    return rowAmount(cents).replace(QLatin1Char('.'), QLatin1Char(','));
}


// A clerk's session on a sample database: a customer of its own, documents made as the editor
// makes them, and every place that shows one of them.
class MoneyDesk
{
public:
    // The path comes from the test class's seeded sample. A desk works on one database for its
    // whole life.
    explicit MoneyDesk(const QString &path)
        : office(path)
    {
    }

    // Writes the customer straight into the table, without a request, and hands the code back so
    // the caller can use it as the document's entity. With a customer of its own, a test can count
    // account rows and sum debts without the sample's other documents getting in. The tax id
    // stored here is looked for again on the printed page.
    QString newCustomer(const QString &code)
    {
        // Runs on the back end's own connection, so the next request sees the customer.
        QSqlQuery insert(office.backend().database());
        insert.prepare(QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                      "country, email, phone, record) VALUES ('x', ?, ?, '501964843', 'Rua das Flores 1', "
                                      "'1000-001', 'Lisboa', 'PT', '', '', '{}')"));
        insert.addBindValue(code);
        insert.addBindValue(QStringLiteral("Cliente %1").arg(code));
        if (!insert.exec()) {
            // Nothing after this can be tested without the customer, so the whole program stops
            // rather than one check failing.
            qFatal("customer not stored");
        }
        return code;
    }

    // The document as "CRIAR DOCUMENTO" sends it; its internal number, or the refusal.
    SoapNode create(const QString &customer, const QString &type, const MoneyLines &lines, const QString &discount1,
                    const QString &discount2, const SampleFieldList &extra = {})
    {
        // Total_Linhas gives the number of lines that follow; the fields of each line are told
        // apart by the number at the end of their names.
        SampleFieldList fields{{QStringLiteral("Tipo_Documento"), type},
                               {QStringLiteral("Serie"), QStringLiteral("A")},
                               {QStringLiteral("Entidade"), customer},
                               {QStringLiteral("Data"), moneyToday()},
                               {QStringLiteral("Desconto_Geral1"), discount1},
                               {QStringLiteral("Desconto_Geral2"), discount2},
                               {QStringLiteral("Total_Linhas"), QString::number(lines.size())}};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Lines are numbered from 1 while the list starts at 0, so the first line goes out as
            // Referencia_1 = "ART1" with the description "Artigo 1", which the page test looks
            // for.
            const QString n = QString::number(i + 1);
            fields << std::pair{QStringLiteral("Referencia_") + n, QStringLiteral("ART%1").arg(n)}
                   << std::pair{QStringLiteral("Descricao_") + n, QStringLiteral("Artigo %1").arg(n)}
                   << std::pair{QStringLiteral("Quantidade_") + n, lines[i].quantity}
                   << std::pair{QStringLiteral("Preco_") + n, lines[i].price}
                   << std::pair{QStringLiteral("Desconto_") + n, lines[i].discount}
                   << std::pair{QStringLiteral("IVA_") + n, lines[i].vatCode};
        }
        // The extra fields go last, after the document's own; the test of sent totals adds its
        // false ones this way. value(0) gives a default node when no row comes back, so callers
        // can read a field without checking for an empty list first.
        return office.rows(QStringLiteral("Document.Create"), QString(), fields + extra).value(0);
    }

    // Any action on an existing document: close, cancel or pay. The number travels twice, as the
    // request's query and as the Documento field, and the action's own fields follow.
    SoapNode act(const QString &action, const QString &number, const SampleFieldList &fields = {})
    {
        return office.rows(action, number, SampleFieldList{{QStringLiteral("Documento"), number}} + fields).value(0);
    }

    // A cash payment dated today, saved on the document itself and not through a receipt. The
    // amount is sent as typed, so "-2,50" takes back part of an earlier payment.
    SoapNode pay(const QString &number, const QString &amount)
    {
        return act(QStringLiteral("Document.Payment.Save"), number,
                   {{QStringLiteral("Pagamento_Data"), moneyToday()},
                    {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                    {QStringLiteral("Pagamento_Valor"), amount}});
    }

    // The document's header as the editor reads it; its field names and meanings differ from those
    // of the list row.
    SoapNode read(const QString &number) { return office.rows(QStringLiteral("Document.Read"), number).value(0); }

    SoapNode listRow(const QString &customer, const QString &number)
    {
        // The query names only the customer, so the document is picked out here by its internal
        // number. An unlisted document gives a default node.
        for (const SoapNode &row :
             office.rows(QStringLiteral("Document.Query"), QString(), {{QStringLiteral("Entidade"), customer}})) {
            if (row.field(QStringLiteral("Documento")) == number) {
                return row;
            }
        }
        return {};
    }

    // The filter shared by the debt list and the current account. Both must ask for the same
    // customer, currency and thirty days up to today, or comparing balance() with totalOpenDebt()
    // would set two different groups of documents side by side.
    SampleFieldList period(const QString &customer) const
    {
        return {{QStringLiteral("Entidade"), customer},
                {QStringLiteral("Morada"), QStringLiteral("%")},
                {QStringLiteral("Moeda"), QStringLiteral("EUR")},
                {QStringLiteral("Ver"), QStringLiteral("documentos")},
                {QStringLiteral("Data_Inicio"), QDate::currentDate().addDays(-30).toString(Qt::ISODate)},
                {QStringLiteral("Data_Fim"), moneyToday()}};
    }

    // The open debt "Dívida / Recibo" lists for the document, 0 when it lists none.
    qint64 openDebt(const QString &customer, const QString &number)
    {
        for (const SoapNode &row : office.rows(QStringLiteral("DebtReceipt.Query"), QString(), period(customer))) {
            if (row.field(QStringLiteral("Documento")) == number) {
                // Rounded, not cut: a decimal amount times 100 can land just under the whole cent,
                // as 0.29 * 100 does in a double, and cutting it would lose a cent.
                return qRound64(row.field(QStringLiteral("Valor_Divida")).toDouble() * 100);
            }
        }
        // A settled document and one missing from the list look alike to the caller, so a zero
        // means more when the same test has seen the debt above zero before.
        return 0;
    }

    // Sums over the customer's listed documents. Credit notes come with a negative debt, so they
    // lower the result: an invoice of 27,68 and a credit note of 6,15 make 2153.
    qint64 totalOpenDebt(const QString &customer)
    {
        qint64 sum = 0;
        for (const SoapNode &row : office.rows(QStringLiteral("DebtReceipt.Query"), QString(), period(customer))) {
            sum += qRound64(row.field(QStringLiteral("Valor_Divida")).toDouble() * 100);
        }
        return sum;
    }

    // The customer's movements in the same period as the debt list, in the order the back end
    // sends them.
    QList<SoapNode> account(const QString &customer)
    {
        return office.rows(QStringLiteral("CurrentAccount.Query"), QString(), period(customer));
    }

    // Reads an amount of a row as whole cents, so sums and comparisons are exact: "12.30" gives
    // 1230. Text that is no number counts as 0.
    static qint64 cents(const SoapNode &row, const char *field)
    {
        return qRound64(row.field(QString::fromLatin1(field)).toDouble() * 100);
    }

    // Debits less credits, so a positive result is what the customer owes and a negative one what
    // the customer is owed. This is the same sign the debt list uses, which lets the two be
    // compared directly.
    qint64 balance(const QString &customer)
    {
        qint64 sum = 0;
        for (const SoapNode &row : account(customer)) {
            sum += cents(row, "Valor_Debito") - cents(row, "Valor_Credito");
        }
        return sum;
    }

    // Asks for the printed document by address, the way a browser would, and returns its text. The
    // session is not in the address; a token issued for it stands there instead.
    QString page(const QString &number)
    {
        SoapRequest request;
        request.method = "GET";
        const QString token = PrintTokens::issue(office.backend().database(), office.session(), QStringLiteral("x"));
        // The token is percent-encoded because it sits among the other parameters, where a
        // character such as "&" or "+" would change its meaning.
        request.path = "/print?s=" + QUrl::toPercentEncoding(token) + "&e=x&d=" + number.toUtf8();
        const SoapReply reply = office.backend().handle(request);
        // On a refusal the body is returned as it is, so a failing check on the page prints the
        // back end's answer instead of an empty text.
        return reply.status == 200 ? pdfToText(reply.body) : QString::fromUtf8(reply.body);
    }

    // A receipt of `amount` (as "12.30") on the document, paid in cash.
    SoapNode receipt(const QString &customer, const QString &number, const QString &amount)
    {
        // A receipt takes three requests in this order: prepare the selected document and amount,
        // add the payment, then create. The last one names neither the document nor the amount, so
        // it depends on the two before it.
        const SoapNode prepared = office.rows(
            QStringLiteral("DebtReceipt.Prepare"), QString(),
            {{QStringLiteral("Entidade"), customer},
             {QStringLiteral("Ver"), QStringLiteral("documentos")},
             {QStringLiteral("Selections"), QStringLiteral("<rows><row Documento=\"%1\" Sequencia=\"0\" Valor=\"%2\" Data=\"\"/></rows>")
                                                .arg(number, amount)}}).value(0);
        // Preparation can be refused. Its row is then the result, and the caller finds the reason
        // in the same Erro_Texto field as it would after the last step.
        if (prepared.field(QStringLiteral("Success")) != u"1") {
            return prepared;
        }
        // The payment is for the same amount as the selection above, so the receipt is paid in
        // full by this single entry.
        office.rows(QStringLiteral("DebtReceipt.Payment.Add"), QString(),
                    {{QStringLiteral("Tipo_Pagamento"), QStringLiteral("NU")},
                     {QStringLiteral("Data_Pagamento"), moneyToday()},
                     {QStringLiteral("Valor"), amount},
                     {QStringLiteral("Pago_Esperado"), QStringLiteral("0.00")}});
        return office.rows(QStringLiteral("DebtReceipt.Create"), QString(),
                           {{QStringLiteral("Entidade"), customer},
                            {QStringLiteral("Moeda"), QStringLiteral("EUR")},
                            {QStringLiteral("Ver"), QStringLiteral("documentos")},
                            {QStringLiteral("Tipo_Documento"), QStringLiteral("RC")},
                            {QStringLiteral("Serie"), QStringLiteral("A")},
                            {QStringLiteral("Data_Documento"), moneyToday()}})
            .value(0);
    }

    // Public, so a test can also send a request of its own or read a value straight from the
    // database.
    SampleOfficeClient office;
};

} // namespace

// Each test opens its own MoneyDesk on a fresh sample and creates its customer there or takes one
// from the sample. Payments and cancellations in one test therefore don't reach the figures of the
// next.
class TestSampleInvoiceMoney : public QObject
{
    Q_OBJECT

private:
    // Seeded once for the whole run in initTestCase; the tests ask it for a fresh path each.
    SeededSampleFile m_seeded;
    // Counts the rows of the table-driven money test, giving the customers T0001, T0002 and so on.
    int m_customers = 0;

private Q_SLOTS:
    // Qt Test runs this before the tests, and a failure here keeps them from running. The tool is
    // looked for first because page() needs it to read the PDF.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QFAIL("pdftotext (poppler-utils) is missing: scripts/deps installs it");
        }
        m_seeded.seed();
    }

    // Each row holds what the clerk types and the figures expected from it, in cents. The total
    // isn't a column: the test adds net and tax, so the two can't disagree with it.
    void everyPlaceShowsTheSameMoney_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<MoneyLines>("lines");
        QTest::addColumn<QString>("discount1");
        QTest::addColumn<QString>("discount2");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("tax");
        // What is still owed after all steps, signed: positive for an invoice, negative for a
        // credit note, and 0 once paid or cancelled. The invoice-receipt totals 10,09 (8,20 and
        // VAT of 1,886, rounded to 1,89) and still owes 0.
        QTest::addColumn<qint64>("debt");

        // 22,50 at 23 % and 10,00 at 6 %, 10 % off: bases 20,25 and 9,00; VAT 4,66 and 0,54.
        QTest::newRow("two rates, general discount")
            << "FT" << MoneyLines{{"1", "22.50", "0", "NOR"}, {"2", "5,00", "0", "RED"}} << "10" << "" << false
            << qint64(2925) << qint64(520) << qint64(3445);
        // 3 × 7,99 less 15 % is 20,37; VAT 4,69.
        QTest::newRow("line discount") << "FT" << MoneyLines{{"3", "7.99", "15", "NOR"}} << "" << "" << false << qint64(2037)
                                       << qint64(469) << qint64(2506);
        // 100,00 less 10 % then 5 % is 85,50; VAT at 13 % is 11,115, rounded up to 11,12.
        QTest::newRow("two general discounts") << "FT" << MoneyLines{{"1", "100", "0", "INT"}} << "10" << "5" << false
                                               << qint64(8550) << qint64(1112) << qint64(9662);
        // 10,00 at 23 % is 2,30 of VAT. Net and tax are given as positive amounts, and only the
        // debt turns negative: -12,30.
        QTest::newRow("credit note") << "NC" << MoneyLines{{"1", "10.00", "0", "NOR"}} << "" << "" << false << qint64(1000)
                                     << qint64(230) << qint64(-1230);
        // Paid as it is issued: it owes nothing.
        QTest::newRow("invoice-receipt") << "FR" << MoneyLines{{"2", "4.10", "0", "NOR"}} << "" << "" << false
                                         << qint64(820) << qint64(189) << qint64(0);
        // Cancelling takes the debt away but not the amounts: the page must still show the total
        // of 61,50, marked as cancelled.
        QTest::newRow("cancelled invoice") << "FT" << MoneyLines{{"1", "50", "0", "NOR"}} << "" << "" << true << qint64(5000)
                                           << qint64(1150) << qint64(0);
    }

    // Follows one document from creation to the printed page. The order matters: the list is
    // checked while the document is closed but not yet cancelled, and the debt, account and page
    // after a cancel, if the row asks for one.
    void everyPlaceShowsTheSameMoney()
    {
        QFETCH(QString, type);
        QFETCH(MoneyLines, lines);
        QFETCH(QString, discount1);
        QFETCH(QString, discount2);
        QFETCH(bool, cancel);
        QFETCH(qint64, net);
        QFETCH(qint64, tax);
        QFETCH(qint64, debt);
        const qint64 total = net + tax;
        MoneyDesk desk(m_seeded.fresh());
        // Zero-padded to four digits. The customer has no other document, which is why a single
        // account row can be expected below.
        const QString customer = desk.newCustomer(QStringLiteral("T%1").arg(++m_customers, 4, 10, QLatin1Char('0')));
        const SoapNode created = desk.create(customer, type, lines, discount1, discount2);
        const QString number = created.field(QStringLiteral("Documento"));
        // A refused creation brings no number, so the test stops here and shows the reason instead
        // of failing later on empty fields.
        QVERIFY2(!number.isEmpty(), qPrintable(created.field(QStringLiteral("Erro_Texto"))));

        // The editor's read, before and after closing: one total.
        for (const char *moment : {"open", "closed"}) {
            // The first pass checks the open document and closes it at its end, so the second pass
            // reads the same document closed. The expected figures don't change between them.
            const SoapNode header = desk.read(number);
            QCOMPARE(header.field(QStringLiteral("Valor_Total")), rowAmount(total));
            QCOMPARE(header.field(QStringLiteral("Valor_Impostos")), rowAmount(tax));
            // In the header this amount is the net, without tax, unlike the list's column further
            // down. For the credit note it is 10.00 here and 12.30 there.
            QCOMPARE(header.field(type == u"NC" ? QStringLiteral("Valor_Credito") : QStringLiteral("Valor_Debito")),
                     rowAmount(net));
            // The header gives its total under one name only, Valor_Total; a second field named
            // Total could carry a different figure.
            QCOMPARE(header.all(QStringLiteral("Total")).size(), 0);
            if (qstrcmp(moment, "open") == 0) {
                QCOMPARE(desk.act(QStringLiteral("Document.Close"), number).field(QStringLiteral("Fechado")),
                         QStringLiteral("1"));
            }
        }
        const SoapNode listed = desk.listRow(customer, number);
        QCOMPARE(listed.field(QStringLiteral("Valor_Total")), rowAmount(total));
        // The list's "Débito" ("Crédito" for a credit note) is what the document charges (gives
        // back), tax included, as the current account shows it: 12,30 for a 12,30 invoice.
        QCOMPARE(listed.field(type == u"NC" ? QStringLiteral("Credito") : QStringLiteral("Debito")), rowAmount(total));
        // The other column reads "0.00", not an empty text.
        QCOMPARE(listed.field(type == u"NC" ? QStringLiteral("Debito") : QStringLiteral("Credito")), rowAmount(0));
        if (cancel) {
            // The reason for cancelling is sent along, as the editor does not cancel without more
            // than the number here.
            const SoapNode cancelled =
                desk.act(QStringLiteral("Document.Cancel"), number, {{QStringLiteral("Motivo"), QStringLiteral("Engano")}});
            QCOMPARE(cancelled.field(QStringLiteral("Anulado")), QStringLiteral("1"));
            // A second cancel is refused, naming the document as the clerk knows it, not by its internal id.
            const QString again = desk.act(QStringLiteral("Document.Cancel"), number, {{QStringLiteral("Motivo"), QStringLiteral("Outra vez")}})
                                      .field(QStringLiteral("Erro_Texto"));
            // The visible name is made of the type and series, such as "FT A/", followed by the
            // document's number.
            QVERIFY2(again.contains(QStringLiteral("já está anulado")) && again.contains(QStringLiteral("%1 A/").arg(type)), qPrintable(again));
            // The internal number is looked for with a blank on both sides, so the same digits
            // inside a longer number don't count as a match.
            QVERIFY2(!again.contains(QLatin1Char(' ') + number + QLatin1Char(' ')), qPrintable(again));
        }

        QCOMPARE(desk.openDebt(customer, number), debt);
        const QList<SoapNode> account = desk.account(customer);
        // One document makes one movement whatever its kind. A cancelled invoice keeps its row,
        // with both amounts at zero, and an invoice-receipt has its charge and its payment in the
        // same row.
        QCOMPARE(account.size(), 1);
        const SoapNode &movement = account.constFirst();
        QVERIFY(movement.field(QStringLiteral("Descricao")).contains(QStringLiteral("%1 A/").arg(type)));
        const qint64 debit = MoneyDesk::cents(movement, "Valor_Debito");
        const qint64 credit = MoneyDesk::cents(movement, "Valor_Credito");
        if (cancel) {
            QCOMPARE(debit, qint64(0));
            QCOMPARE(credit, qint64(0));
        } else {
            QCOMPARE(type == u"NC" ? credit : debit, total);
        }
        // Ties the account to the debt list for every kind. For the invoice-receipt the debit of
        // 10,09 is met by an equal credit, so the difference is 0; for the credit note it is
        // -12,30.
        QCOMPARE(debit - credit, debt);

        const QString page = desk.page(number);
        QVERIFY2(page.contains(QStringLiteral("Total: %1 EUR").arg(pageAmount(total))), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("IVA: %1 EUR").arg(pageAmount(tax))), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("501964843")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Artigo 1")), qPrintable(page));
        // Checked both ways: the mark must be on a cancelled document's page and must not be on a
        // live one's.
        QCOMPARE(page.contains(QStringLiteral("ANULADO")), cancel);
        if (!discount1.isEmpty()) {
            // The discount is printed as an amount taken off, so a minus sign follows the label;
            // the amount itself is not checked here.
            QVERIFY2(page.contains(QStringLiteral("Desconto geral: -")), qPrintable(page));
        }
    }

    // Part paid on the invoice, an overpayment refused with what is still owed, a mistaken
    // payment taken back with a negative one, then the rest settled by a receipt: the debt
    // and the account both end at zero.
    void paymentsAndAReceiptSettleTheInvoice()
    {
        // The debt goes 27,68, then 5,18 after paying 22,50, then 7,68 after taking back 2,50,
        // then 0 after the receipt. Each step starts from the one before, so the order can't be
        // changed without new figures.
        MoneyDesk desk(m_seeded.fresh());
        const QString customer = desk.newCustomer(QStringLiteral("P0001"));
        // 22,50 at 23 %: 27,68.
        const QString number =
            desk.create(customer, QStringLiteral("FT"), {{"1", "22.50", "0", "NOR"}}, QString(), QString()).field(QStringLiteral("Documento"));
        QCOMPARE(desk.act(QStringLiteral("Document.Close"), number).field(QStringLiteral("Fechado")), QStringLiteral("1"));
        // VAT of 5,175 is rounded up to 5,18 before it is added to 22,50.
        QCOMPARE(desk.openDebt(customer, number), qint64(2768));

        QCOMPARE(desk.pay(number, QStringLiteral("22,50")).field(QStringLiteral("Gravado")), QStringLiteral("1"));
        QCOMPARE(desk.openDebt(customer, number), qint64(518));
        const SoapNode refused = desk.pay(number, QStringLiteral("1000"));
        // The refusal names what is still owed, 27,68 less 22,50, with the decimal comma the clerk
        // reads.
        QCOMPARE(refused.field(QStringLiteral("Erro_Texto")), QStringLiteral("O pagamento excede o valor em dívida (5,18)."));
        // One row only: the refused 1000 was not stored.
        QCOMPARE(desk.office.rows(QStringLiteral("Document.Payment.Query"), number).size(), 1);
        // Taking back more than was paid is refused too; taking back part is how a wrong payment is undone.
        QVERIFY(!desk.pay(number, QStringLiteral("-30")).field(QStringLiteral("Erro_Texto")).isEmpty());
        // 22,50 less 2,50 leaves 20,00 paid, so 7,68 is owed again.
        QCOMPARE(desk.pay(number, QStringLiteral("-2,50")).field(QStringLiteral("Gravado")), QStringLiteral("1"));
        QCOMPARE(desk.openDebt(customer, number), qint64(768));
        // The account must follow the payment and its partial return, not only the invoice's
        // total.
        QCOMPARE(desk.balance(customer), qint64(768));
        // The invoice's page names each payment by its word, as the editor's list offers it.
        const QString invoicePage = desk.page(number);
        // The gap between the word and the amount is matched as any run of white space, because
        // text taken from a PDF doesn't keep a fixed number of blanks between columns.
        QVERIFY2(invoicePage.contains(QRegularExpression(QStringLiteral("Numerário\\s+22,50 EUR"))), qPrintable(invoicePage));
        // The word boundaries limit the search to the code standing alone, so capital words that
        // merely contain these letters are not matched.
        QVERIFY2(!invoicePage.contains(QRegularExpression(QStringLiteral("\\bNU\\b"))), qPrintable(invoicePage));

        // A cancelled invoice never keeps a live payment.
        const SoapNode cancel =
            desk.act(QStringLiteral("Document.Cancel"), number, {{QStringLiteral("Motivo"), QStringLiteral("Engano no cliente")}});
        // 20,00 is still paid on the invoice at this point, so the cancel is refused and the
        // invoice stays live for the receipt below.
        QCOMPARE(cancel.field(QStringLiteral("Erro_Texto")), QStringLiteral("Anule primeiro os pagamentos registados."));

        // Exactly what is left, so the receipt closes the debt to the cent.
        const SoapNode receipt = desk.receipt(customer, number, QStringLiteral("7.68"));
        QVERIFY2(receipt.field(QStringLiteral("Success")) == u"1", qPrintable(receipt.field(QStringLiteral("Erro_Texto"))));
        QCOMPARE(desk.openDebt(customer, number), qint64(0));
        // The invoice is the customer's only debt, and the receipt must not show up as a new one.
        QCOMPARE(desk.totalOpenDebt(customer), qint64(0));
        // The receipt's page names what it settled and how it was paid, and claims no lines or tax.
        const QString receiptPage = desk.page(receipt.field(QStringLiteral("Documento")));
        QVERIFY2(receiptPage.contains(QStringLiteral("Documentos liquidados")), qPrintable(receiptPage));
        // Any series is accepted, but the type, a number after the slash and the settled amount
        // must stand together on the page.
        QVERIFY2(receiptPage.contains(QRegularExpression(QStringLiteral("Fatura FT \\S+/\\d+\\s+7,68 EUR"))), qPrintable(receiptPage));
        QVERIFY2(receiptPage.contains(QRegularExpression(QStringLiteral("Numerário\\s+7,68 EUR"))), qPrintable(receiptPage));
        QVERIFY2(receiptPage.contains(QStringLiteral("Total: 7,68 EUR")), qPrintable(receiptPage));
        QVERIFY2(!receiptPage.contains(QStringLiteral("Soma das linhas")) && !receiptPage.contains(QStringLiteral("IVA:")),
                 qPrintable(receiptPage));
        // Two rows, though an invoice, two saved payments and a receipt went in.
        QCOMPARE(desk.account(customer).size(), 2);
        QCOMPARE(desk.balance(customer), qint64(0));
        // With nothing owed, even one cent is too much.
        QVERIFY(!desk.pay(number, QStringLiteral("0,01")).field(QStringLiteral("Erro_Texto")).isEmpty());
    }

    // Over several documents of one customer the account ends where "Dívida / Recibo" does.
    void accountEndsAtTheOpenDebt()
    {
        // Compares two sums the back end gives rather than fixed figures, so the mix of documents
        // can change as long as something stays owed.
        MoneyDesk desk(m_seeded.fresh());
        const QString customer = desk.newCustomer(QStringLiteral("B0001"));
        // A plain invoice, one with two rates and a line discount, one paid as it is issued, and a
        // credit note that counts against the others.
        const QList<std::pair<QString, MoneyLines>> documents{
            {QStringLiteral("FT"), {{"1", "22.50", "0", "NOR"}}},
            {QStringLiteral("FT"), {{"2", "13.33", "5", "INT"}, {"1", "3", "0", "RED"}}},
            {QStringLiteral("FR"), {{"1", "9.99", "0", "NOR"}}},
            {QStringLiteral("NC"), {{"1", "5", "0", "NOR"}}},
        };
        QStringList numbers;
        for (const auto &[type, lines] : documents) {
            // The general discount of 2,5 % leaves fractions of a cent to round in these
            // documents, where the account and the debt could drift apart.
            numbers << desk.create(customer, type, lines, QStringLiteral("2,5"), QString()).field(QStringLiteral("Documento"));
            QCOMPARE(desk.act(QStringLiteral("Document.Close"), numbers.last()).field(QStringLiteral("Fechado")),
                     QStringLiteral("1"));
        }
        // The second document in the list, so one of the invoices is only part paid when the sums
        // are compared.
        QCOMPARE(desk.pay(numbers.at(1), QStringLiteral("10")).field(QStringLiteral("Gravado")), QStringLiteral("1"));
        // Without this, two empty replies would compare equal as 0 and 0 and the test would pass
        // without proving anything.
        QVERIFY(desk.totalOpenDebt(customer) != 0);
        QCOMPARE(desk.balance(customer), desk.totalOpenDebt(customer));
    }

    // A stored credit note owes the customer its total, like one closed in the editor.
    void storedCreditNotesOweTheirTotal()
    {
        MoneyDesk desk(m_seeded.fresh());
        // The shared tail of the queries below: closed sales credit notes of the company that are
        // neither cancelled nor settled. Keeping it in one place makes the two counts and the
        // search for the newest look at the same documents.
        const QString live = QStringLiteral("FROM office_documents WHERE company = 'x' AND side = 'C' AND document_type = 'NC' "
                                            "AND closed = 1 AND annulled = 0 AND settled = 0 AND internal = 0 AND system = 0");
        // There must be at least one, or the count of 0 in the next check would hold for an empty
        // set.
        QVERIFY(desk.office.scalar(QStringLiteral("SELECT COUNT(*) ") + live).toInt() > 0);
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT COUNT(*) ") + live + QStringLiteral(" AND debt_cents <> -total_cents")),
                 QStringLiteral("0"));
        // The newest one is within the month "Dívida / Recibo" is asked for.
        const QString newest = desk.office.scalar(
            QStringLiteral("SELECT id ") + live + QStringLiteral(" AND issued_on >= '%1' ORDER BY issued_on DESC, id DESC LIMIT 1")
                                                     .arg(QDate::currentDate().addDays(-30).toString(Qt::ISODate)));
        // The id is put into the next two queries, which would not be valid SQL without it.
        QVERIFY(!newest.isEmpty());
        const QString customer = desk.office.scalar(QStringLiteral("SELECT entity FROM office_documents WHERE id = %1").arg(newest));
        const qint64 total =
            desk.office.scalar(QStringLiteral("SELECT total_cents FROM office_documents WHERE id = %1").arg(newest)).toLongLong();
        // Makes sure the debt compared next is really below zero.
        QVERIFY(total > 0);
        QCOMPARE(desk.openDebt(customer, newest), -total);
        // A credit note made and closed through the editor owes the same way.
        const QString made = desk.create(customer, QStringLiteral("NC"), {{"1", "5", "0", "NOR"}}, QString(), QString())
                                 .field(QStringLiteral("Documento"));
        QCOMPARE(desk.act(QStringLiteral("Document.Close"), made).field(QStringLiteral("Fechado")), QStringLiteral("1"));
        // 5,00 and 1,15 of VAT make 6,15, owed to the customer.
        QCOMPARE(desk.openDebt(customer, made), qint64(-615));
    }

    // Text that is no number, a value below the range and one just above it, written with a
    // decimal comma.
    void wrongGeneralDiscountIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::newRow("letters") << "xyz";
        QTest::newRow("negative") << "-5";
        QTest::newRow("over 100") << "100,5";
    }

    void wrongGeneralDiscountIsRefusedWithItsReason()
    {
        QFETCH(QString, discount);
        MoneyDesk desk(m_seeded.fresh());
        const QString customer = desk.newCustomer(QStringLiteral("D0001"));
        // Only the first general discount is wrong, and the line itself is plain, so the refusal
        // can come from nothing else the row varies.
        const SoapNode refused = desk.create(customer, QStringLiteral("FT"), {{"1", "1", "0", "NOR"}}, discount, QString());
        // The reason must say which of the two general discounts is meant.
        QVERIFY2(refused.field(QStringLiteral("Erro_Texto")).contains(QStringLiteral("desconto geral 1")),
                 qPrintable(refused.field(QStringLiteral("Erro_Texto"))));
        // The customer was created in this test, so a count of 0 shows that the refused document
        // left nothing behind.
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE entity = 'D0001'")),
                 QStringLiteral("0"));
    }

    // Totals a client sends are not taken for the back end's own.
    void sentTotalsAreWorkedOutAgain()
    {
        MoneyDesk desk(m_seeded.fresh());
        const QString customer = desk.newCustomer(QStringLiteral("S0001"));
        // The false totals are the net, 22,50, without the VAT. Taken as sent, they would make the
        // document 5,18 too low.
        const QString number = desk.create(customer, QStringLiteral("FT"), {{"1", "22.50", "0", "NOR"}}, QString(), QString(),
                                           {{QStringLiteral("Total"), QStringLiteral("22,50")},
                                            {QStringLiteral("Sub_Total"), QStringLiteral("22,50")}})
                                   .field(QStringLiteral("Documento"));
        const SoapNode header = desk.read(number);
        QCOMPARE(header.field(QStringLiteral("Valor_Total")), QStringLiteral("27.68"));
        // The sent names must not come back in the header either, where a reader could take them
        // for the real total.
        QVERIFY(!header.has(QStringLiteral("Total")));
        QVERIFY(!header.has(QStringLiteral("Sub_Total")));
    }
};


// Makes the program's main, which runs the private slots as tests. The class with Q_OBJECT is
// defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestSampleInvoiceMoney)
#include "tst_sample_invoice_money.moc"
