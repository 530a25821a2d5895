// An invoice's instalments, generated in the editor, owe in "Dívida / Recibo" once it is closed:
// what was paid comes off the earliest due first, and a receipt settles them one by one.
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

namespace {
// Decodes a UTF-8 literal into the QString that the client calls and the comparisons take; the
// accented names of the domain would survive it as well.
QString instalmentText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The error text of a reply's first row, empty when it was accepted.
QString instalmentRefusal(const QList<SoapNode> &rows)
{
    // value(0) gives a default-constructed node when the reply has no rows, where at(0) would be
    // out of range.
    const SoapNode row = rows.value(0);
    // Only an "Erro" of exactly "1" counts as a refusal. Callers tell the two outcomes apart by
    // whether the text is empty, so a refusal shows through its "Erro_Texto".
    return row.field(instalmentText("Erro")) == u"1" ? row.field(instalmentText("Erro_Texto")) : QString();
}

// ISO form, yyyy-MM-dd, read from the clock at each call. Invoice, instalments, payments and the
// debt query all take their date from here, so the expected results do not depend on the day of
// the run.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// An open invoice of C0002 with one line of 10,00 at 23 %: 12,30. Its id.
QString invoiceOf1230(SampleOfficeClient &office)
{
    // The suffix _1 ties a field to the first line, and "Total_Linhas" says there is just that
    // one. One unit at 10 without discount is 10,00, and 23 % adds 2,30, which gives the 1230
    // cents the tests later compare with.
    const SampleFieldList fields{{instalmentText("Tipo_Documento"), instalmentText("FT")},
                                 {instalmentText("Serie"), instalmentText("A")},
                                 {instalmentText("Entidade"), instalmentText("C0002")},
                                 {instalmentText("Data"), today()},
                                 {instalmentText("Total_Linhas"), instalmentText("1")},
                                 {instalmentText("Referencia_1"), instalmentText("ART1")},
                                 {instalmentText("Descricao_1"), instalmentText("Artigo")},
                                 {instalmentText("Quantidade_1"), instalmentText("1")},
                                 {instalmentText("Preco_1"), instalmentText("10")},
                                 {instalmentText("Desconto_1"), instalmentText("0")},
                                 {instalmentText("IVA_1"), instalmentText("NOR")}};
    return office.rows(instalmentText("Document.Create"), QString(), fields).value(0).field(instalmentText("Documento"));
}

// Records a cash payment on the document itself, not through a receipt, and is used both before
// and after closing. It returns the refusal instead of asserting, because QCOMPARE inside a helper
// would leave only the helper and let the test run on.
QString editorPayment(SampleOfficeClient &office, const QString &id, const QString &amount)
{
    return instalmentRefusal(office.rows(instalmentText("Document.Payment.Save"), id,
                                         {{instalmentText("Documento"), id},
                                          {instalmentText("Pagamento_Data"), today()},
                                          {instalmentText("Pagamento_Forma"), instalmentText("NU")},
                                          {instalmentText("Pagamento_Valor"), amount}}));
}

// A receipt of `amount` in cash on instalment `sequence` of C0002's document `id`; the first
// refusal met, empty when the receipt was issued.
QString instalmentReceipt(SampleOfficeClient &office, const QString &id, const QString &sequence, const QString &amount)
{
    // For document 7, instalment 2 and 4.30 this gives Documento="7" Sequencia="2" Valor="4.30".
    // The values go in unescaped, so they must hold no XML markup characters. The three-argument
    // arg() replaces all markers in one pass, so text already inserted is not searched for markers
    // again.
    const QString selection = instalmentText("<rows><row Documento=\"%1\" Sequencia=\"%2\" Valor=\"%3\" Data=\"\"/></rows>")
                                  .arg(id, sequence, amount);
    // Three calls make one receipt and must keep this order: select the instalment, add the
    // payment, create the document. The selection and the amount are sent only in the first two,
    // and the last names neither. Each later call is made only while nothing has been refused.
    QString refused = instalmentRefusal(office.rows(instalmentText("DebtReceipt.Prepare"), QString(),
                                                    {{instalmentText("Entidade"), instalmentText("C0002")},
                                                     {instalmentText("Ver"), instalmentText("duplicatas")},
                                                     {instalmentText("Selections"), selection}}));
    if (refused.isEmpty()) {
        // The payment is for the same amount as the selection, so a single cash payment covers the
        // whole receipt.
        refused = instalmentRefusal(office.rows(instalmentText("DebtReceipt.Payment.Add"), QString(),
                                                {{instalmentText("Tipo_Pagamento"), instalmentText("NU")},
                                                 {instalmentText("Data_Pagamento"), today()},
                                                 {instalmentText("Valor"), amount},
                                                 {instalmentText("Pago_Esperado"), instalmentText("0.00")}}));
    }
    if (refused.isEmpty()) {
        refused = instalmentRefusal(office.rows(
            instalmentText("DebtReceipt.Create"), QString(),
            {{instalmentText("Entidade"), instalmentText("C0002")}, {instalmentText("Moeda"), instalmentText("EUR")},
             {instalmentText("Ver"), instalmentText("duplicatas")}, {instalmentText("Tipo_Documento"), instalmentText("RC")},
             {instalmentText("Serie"), instalmentText("A")}, {instalmentText("Data_Documento"), today()}}));
    }
    return refused;
}

// "Dívida / Recibo" by instalment for document `id`: "sequence:owed" in due order.
QStringList listedInstalments(SampleOfficeClient &office, const QString &id)
{
    QStringList listed;
    // Both dates are today, although the instalments are 15 days apart and the tests expect to see
    // both. The range therefore cannot be one of due dates.
    for (const SoapNode &row : office.rows(instalmentText("DebtReceipt.Query"), QString(),
                                           {{instalmentText("Entidade"), instalmentText("C0002")},
                                            {instalmentText("Morada"), instalmentText("%")},
                                            {instalmentText("Moeda"), instalmentText("EUR")},
                                            {instalmentText("Ver"), instalmentText("duplicatas")},
                                            {instalmentText("Data_Inicio"), today()},
                                            {instalmentText("Data_Fim"), today()}})) {
        // The query is for the whole customer, not for one document, so the rows of other
        // documents are dropped here.
        if (row.field(instalmentText("Documento")) == id) {
            // Rows keep the order of the reply and are not sorted here, so comparing the list also
            // checks the due order.
            listed << row.field(instalmentText("Sequencia")) + QLatin1Char(':') + row.field(instalmentText("Valor_Divida"));
        }
    }
    return listed;
}
} // namespace

// Qt Test calls initTestCase() once and init() before every data row, so the file is seeded once
// and fresh() runs ahead of each row. Each test then opens its own client on that file's path.
class TestSampleDocumentInstalments : public QObject
{
    Q_OBJECT

    SeededSampleFile m_file;

private Q_SLOTS:
    void initTestCase() { m_file.seed(); }
    void init() { m_file.fresh(); }

    // 12,30 in two instalments 15 days apart, closed in the editor; then one instalment is
    // received, and the same receipt again is refused and changes nothing.
    void aClosedInvoicesInstalmentsOweInTheDebtBook_data()
    {
        // Amounts in the first five columns are decimal text with a point, as the calls take them;
        // only "owedAfter" is in cents, as the tables store them.
        QTest::addColumn<QString>("value");       // "Duplicata_Valor"
        QTest::addColumn<QString>("paidBefore");  // in the editor before closing, "" for none
        QTest::addColumn<QString>("paidAfter");   // in the editor after closing, "" for none
        QTest::addColumn<QStringList>("listed");  // "sequence:owed" once closed and paid
        QTest::addColumn<QString>("received");    // "sequence amount" of the receipt
        QTest::addColumn<QString>("owedAfter");   // the document's debt, then each instalment's, in cents
        // Two instalments of 6.15 each. The 8.00 clears the first and leaves 1.85 for the second,
        // which then owes 4.30. The first owes nothing, so it is not listed.
        QTest::newRow("8,00 paid before closing")
            << instalmentText("12.30") << instalmentText("8.00") << QString() << QStringList{instalmentText("2:4.30")}
            << instalmentText("2 4.30") << instalmentText("0 0 0");
        // The receipt goes to the second instalment while the first is still owed, which shows
        // that it settles the one selected and not the earliest due.
        QTest::newRow("nothing paid") << instalmentText("12.30") << QString() << QString()
                                      << QStringList{instalmentText("1:6.15"), instalmentText("2:6.15")}
                                      << instalmentText("2 6.15") << instalmentText("615 615 0");
        // Here the payment reaches instalments that already owe: 7.00 less 6.15 leaves 0.85, and
        // 6.15 less 0.85 is 5.30.
        QTest::newRow("7,00 paid after closing")
            << instalmentText("12.30") << QString() << instalmentText("7.00") << QStringList{instalmentText("2:5.30")}
            << instalmentText("2 5.30") << instalmentText("0 0 0");
        // Generated for less than the total: the latest due asks the rest.
        QTest::newRow("generated for 10,00") << instalmentText("10.00") << QString() << QString()
                                             << QStringList{instalmentText("1:5.00"), instalmentText("2:7.30")}
                                             << instalmentText("1 5.00") << instalmentText("730 0 730");
    }
    void aClosedInvoicesInstalmentsOweInTheDebtBook()
    {
        QFETCH(QString, value);
        QFETCH(QString, paidBefore);
        QFETCH(QString, paidAfter);
        QFETCH(QStringList, listed);
        QFETCH(QString, received);
        QFETCH(QString, owedAfter);
        SampleOfficeClient office(m_file.path());
        const QString id = invoiceOf1230(office);
        QVERIFY(!id.isEmpty());
        // Instalments are generated while the invoice is still open, since closing is what turns
        // them into debt.
        QCOMPARE(instalmentRefusal(office.rows(instalmentText("Document.Duplicate.Create"), id,
                                               {{instalmentText("Documento"), id},
                                                {instalmentText("Duplicata_Quantidade"), instalmentText("2")},
                                                {instalmentText("Duplicata_Inicio"), today()},
                                                {instalmentText("Duplicata_Espacamento"), instalmentText("15")},
                                                {instalmentText("Duplicata_Protesto"), instalmentText("4")},
                                                {instalmentText("Duplicata_Valor"), value},
                                                {instalmentText("Duplicata_Emissao"), instalmentText("Lisboa")}})),
                 QString());
        if (!paidBefore.isEmpty()) {
            QCOMPARE(editorPayment(office, id, paidBefore), QString());
        }
        // Closing also makes up a shortfall: generated for 10.00, the two instalments are 5.00
        // each, and the missing 2.30 goes to the last, making it 7.30.
        QCOMPARE(instalmentRefusal(office.rows(instalmentText("Document.Close"), id, {{instalmentText("Documento"), id}})),
                 QString());
        // They add up to the document's total, whatever was paid.
        QCOMPARE(office.scalar(instalmentText("SELECT SUM(amount_cents) FROM debt_instalments WHERE document = ") + id),
                 instalmentText("1230"));
        if (!paidAfter.isEmpty()) {
            QCOMPARE(editorPayment(office, id, paidAfter), QString());
        }
        QCOMPARE(listedInstalments(office, id), listed);

        // "2 4.30" splits into sequence and amount, so each "received" value needs exactly one
        // space.
        const QStringList receipt = received.split(QLatin1Char(' '));
        QCOMPARE(instalmentReceipt(office, id, receipt.at(0), receipt.at(1)), QString());
        // Yields one line such as "730 0 730": the document's debt, then each instalment's. The
        // inner ORDER BY feeds group_concat in due order, and arg(id) fills both %1 markers.
        const QString owed = instalmentText("SELECT (SELECT debt_cents FROM office_documents WHERE id = %1) || ' ' || "
                                            "(SELECT group_concat(debt_cents, ' ') FROM (SELECT debt_cents FROM "
                                            "debt_instalments WHERE document = %1 ORDER BY due_on, sequence))")
                                 .arg(id);
        // In every data row the first number is the sum of the others, so the document and its
        // instalments must be reduced together.
        QCOMPARE(office.scalar(owed), owedAfter);
        // That instalment owes nothing now: received again, it is refused and nothing moves.
        QVERIFY(!instalmentReceipt(office, id, receipt.at(0), receipt.at(1)).isEmpty());
        // The same query and expected text as before the second attempt, so a step that changed a
        // debt before the refusal would show here.
        QCOMPARE(office.scalar(owed), owedAfter);
    }

    // A credit note, or an invoice closed without instalments, opens none in the debt book.
    void onlyAnInvoicesGeneratedInstalmentsOwe_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("generated");
        // Each row lacks one of the two conditions: this one has instalments but is no invoice,
        // the next is an invoice with no instalments.
        QTest::newRow("credit note with instalments") << instalmentText("NC") << true;
        QTest::newRow("invoice without instalments") << instalmentText("FT") << false;
    }
    void onlyAnInvoicesGeneratedInstalmentsOwe()
    {
        QFETCH(QString, type);
        QFETCH(bool, generated);
        SampleOfficeClient office(m_file.path());
        const QString id = invoiceOf1230(office);
        // The helper creates only "FT" invoices, so the type is changed directly in the table.
        // This has to come before the close, where the type decides whether debt is opened.
        office.scalar(instalmentText("UPDATE office_documents SET document_type = '%1' WHERE id = %2").arg(type, id));
        if (generated) {
            // Generation must be accepted for the credit note too; otherwise the zero count below
            // would only show that there was nothing to open.
            QCOMPARE(instalmentRefusal(office.rows(instalmentText("Document.Duplicate.Create"), id,
                                                   {{instalmentText("Documento"), id},
                                                    {instalmentText("Duplicata_Quantidade"), instalmentText("2")},
                                                    {instalmentText("Duplicata_Inicio"), today()},
                                                    {instalmentText("Duplicata_Espacamento"), instalmentText("15")},
                                                    {instalmentText("Duplicata_Protesto"), instalmentText("4")},
                                                    {instalmentText("Duplicata_Valor"), instalmentText("12.30")}})),
                     QString());
        }
        QCOMPARE(instalmentRefusal(office.rows(instalmentText("Document.Close"), id, {{instalmentText("Documento"), id}})),
                 QString());
        // Counted after a successful close, the same point at which the other test finds
        // instalments adding up to 1230.
        QCOMPARE(office.scalar(instalmentText("SELECT COUNT(*) FROM debt_instalments WHERE document = ") + id),
                 instalmentText("0"));
    }
};

// Supplies main(). The class is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestSampleDocumentInstalments)
#include "tst_sample_document_instalments.moc"
