// What an issued document asks of the customer follows its type wherever it is issued (here a
// repair's document), and no write takes an open document's total below what is paid on it.
#include "pdftotext_reader.h"
#include "sample_office_client.h"

#include <QDate>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {
// Reads the literal as UTF-8, so accented Portuguese texts compare correctly with what the office
// replies and stores.
QString debtText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The error text of a reply's first row, empty when it was accepted.
QString debtRefusal(const QList<SoapNode> &rows)
{
    // Only Erro equal to "1" counts as a refusal. A reply without rows also gives an empty text,
    // so an empty result alone does not prove that something was written; the tests check the
    // stored values besides.
    const SoapNode row = rows.value(0);
    return row.field(debtText("Erro")) == u"1" ? row.field(debtText("Erro_Texto")) : QString();
}

// All repair requests go through the one action KIVO, and the Operation field put in front of the
// caller's fields picks what is done.
QList<SoapNode> kivoRows(SampleOfficeClient &office, const QString &operation, const SampleFieldList &fields)
{
    return office.rows(debtText("KIVO"), QString(), SampleFieldList{{debtText("Operation"), operation}} + fields);
}

// A repair of C0002 taken in now with one part and one service; its number.
QString repairWithTwoLines(SampleOfficeClient &office)
{
    kivoRows(office, debtText("Create"), {{debtText("Entidade"), debtText("C0002")}, {debtText("Descricao"), debtText("Tablet")}});
    // The number is not taken from the reply but read as the highest one of the company, so this
    // must run right after the creation, before another repair is made.
    const QString number = office.scalar(debtText("SELECT MAX(number) FROM kivo_repairs WHERE company = 'x'"));
    // The prices add up to 65.50. With 23 % tax that is 80.565, rounded to the 80.57 the document
    // test expects. No tax field is sent with the lines.
    for (const auto &[reference, price] : {std::pair{"PECA-1", "40"}, std::pair{"MO-1", "25.50"}}) {
        kivoRows(office, debtText("Line.Create"),
                 {{debtText("Reparacao"), number},
                  {debtText("KIVO"), number},
                  {debtText("Artigo"), debtText(reference)},
                  {debtText("Descricao_Linha"), debtText("Linha")},
                  {debtText("Quantidade"), debtText("1")},
                  {debtText("Preco"), debtText(price)}});
    }
    return number;
}

// The open debt "Dívida / Recibo" lists for document `id` of C0002, in cents; none when unlisted.
std::optional<qint64> listedDebt(SampleOfficeClient &office, const QString &id)
{
    // The period is today alone, so only a document dated today can be found. An unlisted document
    // gives no value, which differs from one listed with a debt of zero.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const SampleFieldList period{{debtText("Entidade"), debtText("C0002")}, {debtText("Morada"), debtText("%")},
                                 {debtText("Moeda"), debtText("EUR")},      {debtText("Ver"), debtText("documentos")},
                                 {debtText("Data_Inicio"), today},          {debtText("Data_Fim"), today}};
    for (const SoapNode &row : office.rows(debtText("DebtReceipt.Query"), QString(), period)) {
        if (row.field(debtText("Documento")) == id) {
            return qRound64(row.field(debtText("Valor_Divida")).toDouble() * 100);
        }
    }
    return std::nullopt;
}

// Document `id`'s row in C0002's current account today: "debit credit" as the account shows them.
QString debtAccountRow(SampleOfficeClient &office, const QString &id)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // A missing row gives words instead of an empty text, so a failed comparison shows at once
    // that the document was not found and not that its amounts were wrong.
    for (const SoapNode &row : office.rows(debtText("CurrentAccount.Query"), QString(),
                                           {{debtText("Entidade"), debtText("C0002")},
                                            {debtText("Data_Inicio"), today},
                                            {debtText("Data_Fim"), today}})) {
        if (row.field(debtText("Documento")) == id) {
            return row.field(debtText("Valor_Debito")) + QLatin1Char(' ') + row.field(debtText("Valor_Credito"));
        }
    }
    return debtText("not in the account");
}
} // namespace

// Each test opens a client on the file after init() has called fresh(), builds its document
// through the office's own actions and then compares the cents kept in the database with what the
// replies say. scalar() also serves to write: some tests change rows directly with it, to reach a
// state the actions would refuse to make. The helpers build on each other: draft() makes an open
// invoice, paidDraft() adds its payment, and receipt() runs the three receipt requests in order.
class TestSampleDocumentDebt : public QObject
{
    Q_OBJECT

    SeededSampleFile m_file;

    // An open invoice of C0002 with two lines (12,30 + 24,60); its id.
    static QString draft(SampleOfficeClient &office)
    {
        SampleFieldList fields{{debtText("Tipo_Documento"), debtText("FT")}, {debtText("Serie"), debtText("A")},
                               {debtText("Entidade"), debtText("C0002")},    {debtText("Data"), QDate::currentDate().toString(Qt::ISODate)},
                               {debtText("Total_Linhas"), debtText("2")}};
        // Each field name carries its line's number, as in Preco_1 and Preco_2. At 23 % tax the
        // prices 10 and 20 give 12.30 and 24.60, together 36.90.
        for (const auto &[n, price] : {std::pair{"1", "10"}, std::pair{"2", "20"}}) {
            const QString suffix = QLatin1Char('_') + debtText(n);
            fields << std::pair{debtText("Referencia") + suffix, debtText("ART") + debtText(n)}
                   << std::pair{debtText("Descricao") + suffix, debtText("Artigo")}
                   << std::pair{debtText("Quantidade") + suffix, debtText("1")}
                   << std::pair{debtText("Preco") + suffix, debtText(price)}
                   << std::pair{debtText("Desconto") + suffix, debtText("0")}
                   << std::pair{debtText("IVA") + suffix, debtText("NOR")};
        }
        return office.rows(debtText("Document.Create"), QString(), fields).value(0).field(debtText("Documento"));
    }

    // The same draft paid in full (36,90).
    static QString paidDraft(SampleOfficeClient &office)
    {
        const QString id = draft(office);
        const QList<SoapNode> paid = office.rows(debtText("Document.Payment.Save"), id,
                                                 {{debtText("Documento"), id},
                                                  {debtText("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                                                  {debtText("Pagamento_Forma"), debtText("NU")},
                                                  {debtText("Pagamento_Valor"), debtText("36.90")}});
        // The QtTest macros leave with a plain return, which a function that returns a text cannot
        // do. qFatal() ends the run instead, since tests built on an unpaid draft would mean
        // nothing.
        if (paid.value(0).field(debtText("Gravado")) != u"1") {
            qFatal("the draft's payment was not recorded");
        }
        return id;
    }

    // A receipt of `amount` in cash on C0002's document `id`, in series A of RC.
    static SoapNode receipt(SampleOfficeClient &office, const QString &id, const QString &amount)
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The office keeps the preparation and its payments between requests, so the order is
        // fixed: select the debt, pay it, create the receipt. A new preparation starts without
        // payments, hence the 0.00 expected below. These two replies are not looked at; callers
        // judge by the row of the creation.
        office.rows(debtText("DebtReceipt.Prepare"), QString(),
                    {{debtText("Entidade"), debtText("C0002")},
                     {debtText("Ver"), debtText("documentos")},
                     {debtText("Selections"),
                      debtText("<rows><row Documento=\"%1\" Sequencia=\"0\" Valor=\"%2\" Data=\"\"/></rows>").arg(id, amount)}});
        office.rows(debtText("DebtReceipt.Payment.Add"), QString(),
                    {{debtText("Tipo_Pagamento"), debtText("NU")},
                     {debtText("Data_Pagamento"), today},
                     {debtText("Valor"), amount},
                     {debtText("Pago_Esperado"), debtText("0.00")}});
        return office
            .rows(debtText("DebtReceipt.Create"), QString(),
                  {{debtText("Entidade"), debtText("C0002")}, {debtText("Moeda"), debtText("EUR")},
                   {debtText("Ver"), debtText("documentos")}, {debtText("Tipo_Documento"), debtText("RC")},
                   {debtText("Serie"), debtText("A")},       {debtText("Data_Documento"), today}})
            .value(0);
    }

private Q_SLOTS:
    // The program is looked for before any test runs, and failing here stops them all with a
    // message that says what to install.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(debtText("pdftotext")).isEmpty()) {
            QFAIL("pdftotext (poppler-utils) is missing: scripts/deps installs it");
        }
        m_file.seed();
    }
    void init() { m_file.fresh(); }

    // 40 + 25,50 at 23 %: 80,57. Each type is numbered in its series after the last number given.
    void aRepairsDocumentAsksWhatItsTypeAsks_data()
    {
        // The stored column packs four values into one text: "8057 0 8057 0" is a debit of 80.57,
        // no credit, a debt of 80.57 and not settled. One comparison then covers the whole row.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored"); // debit credit debt settled, as cents
        QTest::addColumn<qint64>("listed");  // the open debt listed; 0 when it is not listed
        QTest::addColumn<QString>("account"); // its current account row: debit, then credit
        // Paid at issue, an invoice-receipt's row credits what it debits: the balance is unchanged.
        QTest::newRow("invoice") << debtText("FT") << debtText("8057 0 8057 0") << qint64(8057)
                                 << debtText("80.57 0.00");
        // With no debt left and the settled mark set, the document is not expected among the open
        // debts, so listed is 0 here.
        QTest::newRow("invoice-receipt") << debtText("FR") << debtText("8057 0 0 1") << qint64(0)
                                         << debtText("80.57 80.57");
        QTest::newRow("simplified invoice") << debtText("FS") << debtText("8057 0 0 1") << qint64(0)
                                            << debtText("80.57 80.57");
        // The sides are turned round: the amount is a credit and the debt is negative, and it
        // stays listed as open with its minus sign.
        QTest::newRow("credit note") << debtText("NC") << debtText("0 8057 -8057 0") << qint64(-8057)
                                     << debtText("0.00 80.57");
    }
    void aRepairsDocumentAsksWhatItsTypeAsks()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(qint64, listed);
        QFETCH(QString, account);
        SampleOfficeClient office(m_file.path());
        // The repair must exist before the numbers are read, and the numbers must be read before
        // the document is issued, because issuing moves them.
        const QString repair = repairWithTwoLines(office);
        // Past every number given in the series, and never below the number the series holds next.
        const qint64 used = office
                                .scalar(debtText("SELECT COALESCE(MAX(number), 0) FROM office_documents WHERE company = 'x' "
                                                 "AND side = 'C' AND series = 'A' AND document_type = '%1'")
                                            .arg(type))
                                .toLongLong();
        // Read separately because the counter and the highest number in use may disagree; the
        // expected number has to respect both.
        const qint64 next = office
                                .scalar(debtText("SELECT next_number FROM series WHERE company = 'x' AND series = 'A' "
                                                 "AND document_type = '%1'")
                                            .arg(type))
                                .toLongLong();
        const QList<SoapNode> made = kivoRows(office, debtText("Document.Create"),
                                              {{debtText("Reparacao"), repair},
                                               {debtText("KIVO"), repair},
                                               {debtText("Tipo_Documento"), type},
                                               {debtText("Serie_Documento"), debtText("A")}});
        // Compared with an empty text, so a failure prints the office's reason.
        QCOMPARE(debtRefusal(made), QString());
        const QString id = made.value(0).field(debtText("Documento"));
        QCOMPARE(office.scalar(debtText("SELECT debit_cents || ' ' || credit_cents || ' ' || debt_cents || ' ' || settled "
                                        "FROM office_documents WHERE id = ")
                               + id),
                 stored);
        // With 7 the highest number used and 5 next in the series, the document gets 8; with 12
        // next, it gets 12. An empty series counts as 0 used, so its first number is at least 1.
        const QString number = QString::number(std::max(used + 1, next));
        QCOMPARE(office.scalar(debtText("SELECT number FROM office_documents WHERE id = ") + id), number);
        QCOMPARE(made.value(0).field(debtText("Numero_Visivel")), type + debtText(" A/") + number);
        // A settled document is normally absent from the list, and value_or() turns that into the
        // 0 of the data row.
        QCOMPARE(listedDebt(office, id).value_or(0), listed);
        QCOMPARE(debtAccountRow(office, id), account);
    }

    // A type that opens no debt of its own, or that the company does not have, is refused and
    // nothing is issued.
    void aRepairsDocumentOfAnotherTypeIsRefused_data()
    {
        // The reason is a piece of the message, looked for with contains(), so a row may give the
        // full sentence or just its telling part.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reason");
        QTest::newRow("table preview") << debtText("VM") << debtText("não pode ser emitido a partir de uma reparação");
        QTest::newRow("unknown") << debtText("XX") << debtText("O tipo de documento XX não existe.");
        QTest::newRow("free text") << debtText("Fatura") << debtText("não existe");
    }
    void aRepairsDocumentOfAnotherTypeIsRefused()
    {
        QFETCH(QString, type);
        QFETCH(QString, reason);
        SampleOfficeClient office(m_file.path());
        const QString repair = repairWithTwoLines(office);
        // Puts the number of documents and the next number of each series into one text, so a
        // document issued by mistake and a number used up without one both show.
        const QString documents = debtText("SELECT COUNT(*) || ' ' || (SELECT group_concat(next_number) FROM series) "
                                           "FROM office_documents");
        // Taken after the repair is made, so that only the refused request lies between the two
        // readings.
        const QString before = office.scalar(documents);
        const QString refused = debtRefusal(kivoRows(office, debtText("Document.Create"),
                                                     {{debtText("Reparacao"), repair},
                                                      {debtText("KIVO"), repair},
                                                      {debtText("Tipo_Documento"), type},
                                                      {debtText("Serie_Documento"), debtText("A")}}));
        QVERIFY2(refused.contains(reason), qPrintable(refused));
        QCOMPARE(office.scalar(documents), before);
        // The repair's own list of types offers only those it may be issued as.
        const QList<SoapNode> offered = kivoRows(office, debtText("Lookup"), {{debtText("Lookup"), debtText("Tipo_Documento")}});
        // The two types that must be offered are checked first; otherwise an empty list would pass
        // the test that the refused type is absent.
        QVERIFY(SampleOfficeClient::hasRow(offered, debtText("Codigo"), debtText("FR")));
        QVERIFY(SampleOfficeClient::hasRow(offered, debtText("Codigo"), debtText("NC")));
        QVERIFY(!SampleOfficeClient::hasRow(offered, debtText("Codigo"), type));
    }

    // A draft paid in full (36,90): each write that would leave its total below that is refused
    // with the reason and changes nothing; one that keeps it above goes through.
    void noWriteTakesTheTotalBelowWhatIsPaid_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<SampleFieldList>("fields"); // "%line" stands for the second line's identifier
        QTest::addColumn<bool>("accepted");
        // The fields common to both line updates, without a price: each row adds its own, so the
        // price is the only thing that differs between the refused and the accepted one.
        const SampleFieldList line{{debtText("Numero_Linha_Documento"), debtText("%line")},
                                   {debtText("Referencia"), debtText("ART2")},
                                   {debtText("Descricao"), debtText("Artigo")},
                                   {debtText("Quantidade"), debtText("1")},
                                   {debtText("Desconto"), debtText("0")},
                                   {debtText("IVA"), debtText("NOR")}};
        QTest::newRow("a line deleted") << debtText("Document.Line.Delete")
                                        << SampleFieldList{{debtText("Numero_Linha_Documento"), debtText("%line")}} << false;
        // The nearest price that must fail: 19.99 with 23 % is 24.5877, rounded to 24.59, and with
        // the first line's 12.30 makes 36.89, one cent under what is paid.
        QTest::newRow("a line made cheaper") << debtText("Document.Line.Update")
                                             << line + SampleFieldList{{debtText("Preco"), debtText("19.99")}} << false;
        QTest::newRow("every line deleted") << debtText("Document.Lines.Delete") << SampleFieldList{} << false;
        // The draft is paid to the cent, so a discount that lowers the total at all already goes
        // too far.
        QTest::newRow("a discount on the lines") << debtText("Document.Discount.Save")
                                                 << SampleFieldList{{debtText("ComandoDesconto"), debtText("1")}} << false;
        QTest::newRow("a general discount") << debtText("Document.Update")
                                            << SampleFieldList{{debtText("Desconto_Geral1"), debtText("1")}} << false;
        // The line rises to 30.75 and the total to 43.05, above the 36.90 paid, so this write must
        // go through.
        QTest::newRow("a line made dearer") << debtText("Document.Line.Update")
                                            << line + SampleFieldList{{debtText("Preco"), debtText("25")}} << true;
    }
    void noWriteTakesTheTotalBelowWhatIsPaid()
    {
        QFETCH(QString, action);
        QFETCH(SampleFieldList, fields);
        QFETCH(bool, accepted);
        SampleOfficeClient office(m_file.path());
        const QString id = paidDraft(office);
        // The identifier exists only once the draft is made, which is why the data rows carry a
        // placeholder for it.
        const QString secondLine = office.scalar(
            debtText("SELECT id FROM office_document_lines WHERE document = %1 AND line_no = 2").arg(id));
        // Bound by reference so the replacement reaches the list itself. QFETCH made a copy, so
        // the data row stays as it was.
        for (auto &[name, value] : fields) {
            value.replace(debtText("%line"), secondLine);
        }
        // Covers the document's total, debt, closed mark and record, and also the price, discount
        // and base of its lines, so a write that is refused only after changing a line would still
        // be caught.
        const QString state = debtText("SELECT total_cents || ' ' || debt_cents || ' ' || closed || ' ' || record || ' ' "
                                       "|| (SELECT group_concat(price || '/' || discount || '/' || base_cents) FROM "
                                       "office_document_lines WHERE document = d.id) FROM office_documents d WHERE id = ")
            + id;
        const QString before = office.scalar(state);
        // Makes sure the starting total is the one the data rows were worked out from; with
        // another total the refusals would prove nothing.
        QCOMPARE(office.scalar(debtText("SELECT total_cents FROM office_documents WHERE id = ") + id), debtText("3690"));
        const QString refused =
            debtRefusal(office.rows(action, id, SampleFieldList{{debtText("Documento"), id}} + fields));
        // An accepted write must have no error and must also have changed something, because an
        // empty reply would read as accepted too.
        if (accepted) {
            QCOMPARE(refused, QString());
            QVERIFY(office.scalar(state) != before);
            return;
        }
        QVERIFY2(refused.contains(debtText("abaixo do que já foi pago (36,90)")), qPrintable(refused));
        QCOMPARE(office.scalar(state), before);
    }

    // A close that would leave a paid-in-full draft owing less than nothing is refused: here the
    // payments were recorded over what the lines now come to, as an older version allowed.
    void aCloseBelowWhatIsPaidIsRefused()
    {
        SampleOfficeClient office(m_file.path());
        const QString id = paidDraft(office);
        // Deleted directly in the database, because Document.Line.Delete would refuse it. The
        // lines now come to 12.30 while 36.90 stays paid.
        office.scalar(debtText("DELETE FROM office_document_lines WHERE document = %1 AND line_no = 2").arg(id));
        // The next numbers belong in this text because closing gives a document its number: a
        // refused close must not use one up.
        const QString state = debtText("SELECT number || ' ' || closed || ' ' || debt_cents || ' ' || "
                                       "(SELECT group_concat(next_number) FROM series) FROM office_documents WHERE id = ")
            + id;
        const QString before = office.scalar(state);
        const QString refused =
            debtRefusal(office.rows(debtText("Document.Close"), id, {{debtText("Documento"), id}}));
        // The message must name 12,30, so the close has to work from the lines that are left and
        // not from the total of 36.90 the draft had before.
        QVERIFY2(refused.contains(debtText("ficaria em 12,30, abaixo do que já foi pago (36,90)")), qPrintable(refused));
        QCOMPARE(office.scalar(state), before);
    }

    // A draft's page names it as the lists do; it has no number in its series yet.
    void aDraftsPageNamesTheDraft()
    {
        SampleOfficeClient office(m_file.path());
        const QString id = draft(office);
        // The page is asked for with a plain GET handed to the back end, not through an action.
        // The path carries the token, the company and the document, and the reply's body is a PDF
        // whose text is read back.
        SoapRequest request;
        request.method = "GET";
        request.path = "/print?s=" + office.printToken() + "&e=x&d=" + id.toUtf8();
        const SoapReply reply = office.backend().handle(request);
        QCOMPARE(reply.status, 200);
        const QString page = pdfToText(reply.body);
        QVERIFY2(page.contains(debtText("FT A (rascunho %1)").arg(id)), qPrintable(page));
        // This is what the page would show if the missing number were printed as a zero.
        QVERIFY2(!page.contains(debtText("FT A/0")), qPrintable(page));
    }

    // A receipt takes the next number past every receipt of its series, as a closed document
    // does, even when the series' own counter lags behind.
    void aReceiptIsNumberedPastEveryNumberGiven()
    {
        SampleOfficeClient office(m_file.path());
        const QString id = draft(office);
        // The invoice is closed before it is paid by receipt. Its 36.90 leaves room for both
        // receipts, 10.00 and then 5.00.
        QCOMPARE(debtRefusal(office.rows(debtText("Document.Close"), id, {{debtText("Documento"), id}})), QString());
        const SoapNode first = receipt(office, id, debtText("10.00"));
        QCOMPARE(first.field(debtText("Success")), debtText("1"));
        const QString numbered = debtText("SELECT number FROM office_documents WHERE id = ");
        // Read from the database by the document id in the reply, and required to be above zero so
        // that the sums below rest on a real number.
        const qint64 firstNumber = office.scalar(numbered + first.field(debtText("Documento"))).toLongLong();
        QVERIFY(firstNumber > 0);
        // Sets the counter back behind the receipt just made, so the right number can come only
        // from looking at the receipts that exist.
        office.scalar(debtText("UPDATE series SET next_number = 1 WHERE company = 'x' AND document_type = 'RC' AND series = 'A'"));
        const SoapNode second = receipt(office, id, debtText("5.00"));
        QCOMPARE(second.field(debtText("Success")), debtText("1"));
        // If the first receipt was number 3, the second must be 4, although the counter said 1,
        // and the counter must then stand at 5.
        QCOMPARE(office.scalar(numbered + second.field(debtText("Documento"))).toLongLong(), firstNumber + 1);
        QCOMPARE(office.scalar(debtText("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'RC' "
                                        "AND series = 'A'"))
                     .toLongLong(),
                 firstNumber + 2);
    }

    // An instalment of a cancelled document is no longer a debt: a receipt prepared for it is
    // refused and the instalment keeps its amount.
    void aCancelledDocumentsInstalmentIsNotSettled()
    {
        SampleOfficeClient office(m_file.path());
        // Takes the first open instalment there is, whoever the customer, and joins the four
        // values with spaces so one query brings them all back.
        const QString found = office.scalar(
            debtText("SELECT d.id || ' ' || d.entity || ' ' || i.sequence || ' ' || i.debt_cents FROM debt_instalments i "
                     "JOIN office_documents d ON d.company = i.company AND d.id = i.document WHERE i.company = 'x' "
                     "AND i.debt_cents > 0 AND d.annulled = 0 ORDER BY d.id LIMIT 1"));
        const QStringList parts = found.split(QLatin1Char(' '));
        // Guards the indexes below: if no such instalment exists, the test stops here.
        QCOMPARE(parts.size(), 4);
        // Cancelled as the editor cancels: annulled, its own debt gone.
        office.scalar(debtText("UPDATE office_documents SET annulled = 1, debt_cents = 0 WHERE id = ") + parts[0]);
        const QString instalment = debtText("SELECT debt_cents FROM debt_instalments WHERE company = 'x' AND document = %1 "
                                            "AND sequence = %2")
                                       .arg(parts[0], parts[2]);
        // One cent is within the instalment's debt, so the amount gives no reason to refuse and
        // only the cancelled document can.
        const SoapNode prepared = office
                                      .rows(debtText("DebtReceipt.Prepare"), QString(),
                                            {{debtText("Entidade"), parts[1]},
                                             {debtText("Ver"), debtText("duplicatas")},
                                             {debtText("Selections"),
                                              debtText("<rows><row Documento=\"%1\" Sequencia=\"%2\" Valor=\"%3\" Data=\"\"/></rows>")
                                                  .arg(parts[0], parts[2], debtText("0.01"))}})
                                      .value(0);
        QVERIFY(prepared.field(debtText("Success")) != u"1");
        QVERIFY(!debtRefusal({prepared}).isEmpty());
        // The fourth part is the instalment's debt in cents as read at the start.
        QCOMPARE(office.scalar(instalment), parts[3]);
    }

    // C0002's seeded invoice of 1 476,00 in two instalments of 738,00. Payments typed in the
    // editor move its instalments with its debt (earliest due first, given back on the latest
    // first); a receipt of the instalments then listed leaves it owing nothing.
    void anEditorPaymentComesOffTheInstalments_data()
    {
        // Instalments are written in cents, in due order, starting from 73800 each.
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("instalments");
        QTest::newRow("part of the first") << QStringList{debtText("100.00")} << debtText("63800 73800");
        // The first 73800 of the 80000 cents settle instalment one, and the other 6200 come off
        // the second, leaving 67600.
        QTest::newRow("past the first") << QStringList{debtText("800.00")} << debtText("0 67600");
        QTest::newRow("all of it") << QStringList{debtText("1476.00")} << debtText("0 0");
        // The payment leaves 63800 on the first. The second instalment is untouched, so the 50.00
        // returned goes back to the first, which rises to 68800.
        QTest::newRow("paid, part given back") << QStringList{debtText("100.00"), debtText("-50.00")} << debtText("68800 73800");
        // After 800.00 the instalments stand at 0 and 67600. Of the 10000 cents given back, 6200
        // fill the second up to its original 73800, and the remaining 3800 return to the first.
        QTest::newRow("given back past the last")
            << QStringList{debtText("800.00"), debtText("-100.00")} << debtText("3800 73800");
    }
    void anEditorPaymentComesOffTheInstalments()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, instalments);
        SampleOfficeClient office(m_file.path());
        const QString id = office.scalar(debtText("SELECT i.document FROM debt_instalments i JOIN office_documents d ON "
                                                  "d.company = i.company AND d.id = i.document WHERE d.entity = 'C0002' "
                                                  "AND d.company = 'x' LIMIT 1"));
        // The document's own debt comes first and then its instalments by due date, so one text
        // shows whether the two have moved together.
        const QString owed = debtText("SELECT (SELECT debt_cents FROM office_documents WHERE id = %1) || ' ' || "
                                      "(SELECT group_concat(debt_cents, ' ') FROM (SELECT debt_cents FROM debt_instalments "
                                      "WHERE company = 'x' AND document = %1 ORDER BY due_on))")
                                 .arg(id);
        // The data rows count from these amounts, so a different seeded invoice is noticed here.
        QCOMPARE(office.scalar(owed), debtText("147600 73800 73800"));
        qint64 paid = 0;
        for (const QString &amount : payments) {
            const SoapNode saved = office
                                       .rows(debtText("Document.Payment.Save"), id,
                                             {{debtText("Documento"), id},
                                              {debtText("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                                              {debtText("Pagamento_Forma"), debtText("NU")},
                                              {debtText("Pagamento_Valor"), amount}})
                                       .value(0);
            QCOMPARE(saved.field(debtText("Gravado")), debtText("1"));
            // Money given back has a minus and lowers the sum: 800.00 and -100.00 leave 70000
            // cents paid.
            paid += qRound64(amount.toDouble() * 100);
        }
        // In that last case the document must owe 147600 less 70000, which is 77600, the same as
        // its instalments of 3800 and 73800 together.
        QCOMPARE(office.scalar(owed), QString::number(147600 - paid) + QLatin1Char(' ') + instalments);

        // "Dívida / Recibo" by instalment, every one listed taken whole.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The selection is built from the rows the office lists, not from the expected figures, so
        // the receipt takes the instalments just as a user would see them.
        QString selections = debtText("<rows>");
        qint64 listed = 0;
        for (const SoapNode &row : office.rows(debtText("DebtReceipt.Query"), QString(),
                                               {{debtText("Entidade"), debtText("C0002")}, {debtText("Morada"), debtText("%")},
                                                {debtText("Moeda"), debtText("EUR")}, {debtText("Ver"), debtText("duplicatas")},
                                                {debtText("Data_Inicio"), QDate::currentDate().addDays(-90).toString(Qt::ISODate)},
                                                {debtText("Data_Fim"), today}})) {
            // The customer may have instalments of other documents; those stay out of both the
            // selection and the sum.
            if (row.field(debtText("Documento")) == id) {
                selections += debtText("<row Documento=\"%1\" Sequencia=\"%2\" Valor=\"%3\" Data=\"\"/>")
                                  .arg(id, row.field(debtText("Sequencia")), row.field(debtText("Valor_Divida")));
                listed += qRound64(row.field(debtText("Valor_Divida")).toDouble() * 100);
            }
        }
        selections += debtText("</rows>");
        QCOMPARE(listed, 147600 - paid);
        // With everything paid in the editor there is nothing left to prepare, so the receipt part
        // does not apply.
        if (listed == 0) {
            return;
        }
        // The payment must equal the selection exactly, because a receipt is made only when its
        // payments cover the total.
        const QString total = QStringLiteral("%1.%2").arg(listed / 100).arg(listed % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(debtRefusal(office.rows(debtText("DebtReceipt.Prepare"), QString(),
                                         {{debtText("Entidade"), debtText("C0002")}, {debtText("Ver"), debtText("duplicatas")},
                                          {debtText("Selections"), selections}})),
                 QString());
        QCOMPARE(debtRefusal(office.rows(debtText("DebtReceipt.Payment.Add"), QString(),
                                         {{debtText("Tipo_Pagamento"), debtText("NU")}, {debtText("Data_Pagamento"), today},
                                          {debtText("Valor"), total}, {debtText("Pago_Esperado"), debtText("0.00")}})),
                 QString());
        QCOMPARE(debtRefusal(office.rows(debtText("DebtReceipt.Create"), QString(),
                                         {{debtText("Entidade"), debtText("C0002")}, {debtText("Moeda"), debtText("EUR")},
                                          {debtText("Ver"), debtText("duplicatas")}, {debtText("Tipo_Documento"), debtText("RC")},
                                          {debtText("Serie"), debtText("A")}, {debtText("Data_Documento"), today}})),
                 QString());
        // Document and instalments must reach zero together, with nothing left over on either
        // side.
        QCOMPARE(office.scalar(owed), debtText("0 0 0"));
    }

    // Instalments whose document owes less than they do (a debt lowered elsewhere): a receipt of
    // both is refused, whether sent at once or one after the other, and nothing moves.
    void aReceiptNeverTakesAnInstalmentPastTheDocumentsDebt()
    {
        SampleOfficeClient office(m_file.path());
        const QString id = office.scalar(debtText("SELECT i.document FROM debt_instalments i JOIN office_documents d ON "
                                                  "d.company = i.company AND d.id = i.document WHERE d.entity = 'C0002' "
                                                  "AND d.company = 'x' LIMIT 1"));
        // The document now owes 1376.00 while its instalments still add up to 1476.00.
        office.scalar(debtText("UPDATE office_documents SET debt_cents = 137600 WHERE id = ") + id);
        // Each row of 738.00 is below the 1376.00 owed; only the two together exceed it. A check
        // made row by row would let them through.
        const QString both = debtText("<rows><row Documento=\"%1\" Sequencia=\"1\" Valor=\"738.00\" Data=\"\"/>"
                                      "<row Documento=\"%1\" Sequencia=\"2\" Valor=\"738.00\" Data=\"\"/></rows>")
                                 .arg(id);
        // Here the debt is already too low when the selection arrives, so the preparation has to
        // refuse it.
        QVERIFY(!debtRefusal(office.rows(debtText("DebtReceipt.Prepare"), QString(),
                                         {{debtText("Entidade"), debtText("C0002")}, {debtText("Ver"), debtText("duplicatas")},
                                          {debtText("Selections"), both}}))
                     .isEmpty());
        // Prepared before the document's debt moved: the receipt itself is refused.
        office.scalar(debtText("UPDATE office_documents SET debt_cents = 147600 WHERE id = ") + id);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // With the full debt back, the same selection is accepted, which shows that the amounts
        // alone caused the refusal before.
        QCOMPARE(debtRefusal(office.rows(debtText("DebtReceipt.Prepare"), QString(),
                                         {{debtText("Entidade"), debtText("C0002")}, {debtText("Ver"), debtText("duplicatas")},
                                          {debtText("Selections"), both}})),
                 QString());
        // Covers the whole selection, so that missing payments cannot be the reason why the
        // creation below is refused.
        office.rows(debtText("DebtReceipt.Payment.Add"), QString(),
                    {{debtText("Tipo_Pagamento"), debtText("NU")}, {debtText("Data_Pagamento"), today},
                     {debtText("Valor"), debtText("1476.00")}, {debtText("Pago_Esperado"), debtText("0.00")}});
        // Lowered between the payment and the creation: what the preparation checked no longer
        // holds, so the creation has to look at the debt again.
        office.scalar(debtText("UPDATE office_documents SET debt_cents = 137600 WHERE id = ") + id);
        QVERIFY(!debtRefusal(office.rows(debtText("DebtReceipt.Create"), QString(),
                                         {{debtText("Entidade"), debtText("C0002")}, {debtText("Moeda"), debtText("EUR")},
                                          {debtText("Ver"), debtText("duplicatas")}, {debtText("Tipo_Documento"), debtText("RC")},
                                          {debtText("Serie"), debtText("A")}, {debtText("Data_Documento"), today}}))
                     .isEmpty());
        // Still the amount set by hand above, so the refused receipt took nothing off the
        // document, nor off the instalments checked next.
        QCOMPARE(office.scalar(debtText("SELECT debt_cents FROM office_documents WHERE id = ") + id), debtText("137600"));
        QCOMPARE(office.scalar(debtText("SELECT group_concat(debt_cents, ' ') FROM debt_instalments WHERE document = ") + id),
                 debtText("73800 73800"));
    }

    // A closed credit note of 36,90 (debt −36,90): a refund is typed as the money returned, a
    // minus takes back one recorded by mistake, and more than it credits is refused.
    void aCreditNotesRefundIsTypedAsTheAmountReturned()
    {
        SampleOfficeClient office(m_file.path());
        const QString id = draft(office);
        // The draft is made as an invoice and turned into a credit note in the database before it
        // is closed, so that the close works out its debt as for a credit note.
        office.scalar(debtText("UPDATE office_documents SET document_type = 'NC' WHERE id = ") + id);
        QCOMPARE(debtRefusal(office.rows(debtText("Document.Close"), id, {{debtText("Documento"), id}})), QString());
        // Sends the amount as typed, with a decimal comma. This action accepts it, unlike the
        // receipt preparation, which wants a point.
        const auto pay = [&office, &id](const char *amount) {
            return office
                .rows(debtText("Document.Payment.Save"), id,
                      {{debtText("Documento"), id},
                       {debtText("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                       {debtText("Pagamento_Forma"), debtText("NU")},
                       {debtText("Pagamento_Valor"), debtText(amount)}})
                .value(0);
        };
        const QString debt = debtText("SELECT debt_cents FROM office_documents WHERE id = ") + id;
        QCOMPARE(office.scalar(debt), debtText("-3690"));
        QCOMPARE(pay("5,00").field(debtText("Gravado")), debtText("1"));
        // The refund is typed without a sign, yet moves the negative debt towards zero: -3690 plus
        // 500 is -3190.
        QCOMPARE(office.scalar(debt), debtText("-3190"));
        // The list gives the payment back as a positive amount with a decimal point, not with the
        // sign of the debt.
        QCOMPARE(office.rows(debtText("Document.Payment.Query"), id).value(0).field(debtText("Valor")), debtText("5.00"));
        QCOMPARE(pay("-5,00").field(debtText("Gravado")), debtText("1"));
        QCOMPARE(office.scalar(debt), debtText("-3690"));
        // The 5.00 has been taken back, so the full 36.90 is open again and 36.91 is one cent too
        // much. The braces make a list of the single row, as debtRefusal() expects.
        QCOMPARE(debtRefusal({pay("36,91")}), debtText("O pagamento excede o valor em dívida (36,90)."));
        // Nothing remains paid at this point, so even one cent cannot be taken back.
        QCOMPARE(debtRefusal({pay("-0,01")}), debtText("Não é possível devolver mais do que foi pago (0,00)."));
        // The two refusals must have left the debt as it was, since exactly the full amount still
        // fits and brings it to zero.
        QCOMPARE(pay("36,90").field(debtText("Gravado")), debtText("1"));
        QCOMPARE(office.scalar(debt), debtText("0"));
    }
};

QTEST_MAIN(TestSampleDocumentDebt)
#include "tst_sample_document_debt.moc"
