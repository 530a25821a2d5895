// What the document editor records on a stored office document besides its header: the
// instalments, attachments and seals, and the commands on the whole document. Each is stored,
// listed back and kept across a restart; a closed document refuses the commands.
#include "sample_office_client.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
using SectionFieldList = SampleFieldList;

// Decodes the literal as UTF-8, so accented text such as "Espaçamento dias" compares letter by
// letter with what the back end answers.
QString sectionN(const char *text)
{
    return QString::fromUtf8(text);
}

// Takes one field from each row, in row order. Comparing the result with a full list checks the
// number of rows, their order and their values at once, so an extra or missing row fails too.
QStringList sectionColumn(const QList<SoapNode> &rows, const char *field)
{
    QStringList out;
    for (const SoapNode &row : rows) {
        out << row.field(QString::fromLatin1(field));
    }
    return out;
}

// Finds the invoice by its properties instead of a fixed id: open, of customer C0001, with three
// lines. ORDER BY id with LIMIT 1 makes the choice repeatable. A test that changes the invoice
// must keep the returned id, because after a close or a move the query no longer matches it.
const QString kSectionOpenInvoice = QStringLiteral(
    "SELECT id FROM office_documents WHERE company = 'x' AND entity = 'C0001' AND closed = 0 AND line_count = 3 ORDER BY id "
    "LIMIT 1");
} // namespace

// Each test opens its own database file, so the invoice picked by kSectionOpenInvoice starts with
// the sample's own instalments, file and totals whatever the other tests changed.
class TestSampleDocumentSectionWrites : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    // The counter rises with each call, giving sections-1.sqlite, sections-2.sqlite and so on. A
    // test that wants the same data after a restart must call this once and keep the path.
    QString freshPath() { return m_dir.filePath(QStringLiteral("sections-%1.sqlite").arg(++m_files)); }

private Q_SLOTS:
    void sampleInvoiceHasItsInstalmentsFileAndSeal()
    {
        SampleOfficeClient office(freshPath());
        const QString number = office.scalar(kSectionOpenInvoice);
        const QList<SoapNode> instalments = office.rows(sectionN("Document.Duplicate.Query"), number);
        // The row count matters here as much as the numbers: exactly two instalments, numbered
        // from 1.
        QCOMPARE(sectionColumn(instalments, "Sequencia"), QStringList({"1", "2"}));
        // 36,54 in two: the cents add up.
        QCOMPARE(sectionColumn(instalments, "Valor"), QStringList({"18.27", "18.27"}));
        QCOMPARE(sectionColumn(instalments, "Dia"), QStringList({"15", "30"}));
        QCOMPARE(sectionColumn(office.rows(sectionN("Document.File.Query"), number), "Tamanho_Ficheiro"), QStringList({"20"}));
        QCOMPARE(sectionColumn(office.rows(sectionN("Document.Seal.Query"), number), "Lacres"), QStringList({"LAC-000123"}));
        // The lookup belongs to no document, so its query is empty. The bound is a minimum, which
        // lets the sample offer more destinations without breaking the test.
        QVERIFY(office.rows(sectionN("Lookup.DocumentDestination"), QString()).size() >= 2);
    }

    // The two inner blocks are the restart: the first client is destroyed at the end of its block,
    // before the second opens the same path. What the second one lists can therefore come only
    // from the file.
    void instalmentsAddUpAndSurviveARestart()
    {
        const QString path = freshPath();
        QString number;
        {
            SampleOfficeClient office(path);
            number = office.scalar(kSectionOpenInvoice);
            // Asks for 10,00 in three parts, the first due on 2 March, the others 10 days apart,
            // each with a protest date 2 days after it falls due. The amount is typed with a
            // decimal comma and listed back with a point.
            const SectionFieldList fields{{"Documento", number},       {"Duplicata_Quantidade", "3"},
                                          {"Duplicata_Inicio", "2026-03-02"}, {"Duplicata_Espacamento", "10"},
                                          {"Duplicata_Protesto", "2"},  {"Duplicata_Valor", "10,00"},
                                          {"Duplicata_Emissao", "Porto"}};
            const SoapNode reply = office.rows(sectionN("Document.Duplicate.Create"), number, fields).value(0);
            QCOMPARE(reply.field(sectionN("Documento")), number);
            // The reply states how many instalments were made, while their values are checked
            // after the reopening.
            QCOMPARE(reply.field(sectionN("Quantidade_Criada")), sectionN("3"));
        }
        {
            SampleOfficeClient office(path);
            const QList<SoapNode> listed = office.rows(sectionN("Document.Duplicate.Query"), number);
            // 1000 cents in three is 333 with 1 left over, and the first instalment takes that
            // cent: 3.34 + 3.33 + 3.33 = 10.00. Three equal parts of 3.33 would lose it.
            QCOMPARE(sectionColumn(listed, "Valor"), QStringList({"3.34", "3.33", "3.33"}));
            // The start date is itself the first due date; the spacing is added from the second
            // on: 2, 12 and 22 March.
            QCOMPARE(sectionColumn(listed, "Data_Vencimento"), QStringList({"2026-03-02", "2026-03-12", "2026-03-22"}));
            // Each protest date counts from its own instalment's due date, not from the start: 12
            // March gives 14 March.
            QCOMPARE(sectionColumn(listed, "Data_Protesto"), QStringList({"2026-03-04", "2026-03-14", "2026-03-24"}));
            // A refused request leaves them; 0 removes them.
            const SoapNode refused = office.rows(sectionN("Document.Duplicate.Create"), number,
                                                 {{"Documento", number}, {"Duplicata_Quantidade", "2"},
                                                  {"Duplicata_Inicio", "2026-03-02"}, {"Duplicata_Espacamento", "0"},
                                                  {"Duplicata_Protesto", "2"}, {"Duplicata_Valor", "10"}})
                                         .value(0);
            // Two instalments with a spacing of 0 days are refused, and the text must name the
            // field at fault.
            QVERIFY(refused.field(sectionN("Erro_Texto")).contains(sectionN("Espaçamento dias")));
            // Still the three of the first request: the check has to come before the old
            // instalments are replaced, or a refusal would leave the document without them.
            QCOMPARE(office.rows(sectionN("Document.Duplicate.Query"), number).size(), 3);
            // With a quantity of 0 the start, spacing and value are left out, so the removal must
            // not be refused for lacking them.
            const SoapNode removed = office.rows(sectionN("Document.Duplicate.Create"), number,
                                                 {{"Documento", number}, {"Duplicata_Quantidade", "0"}})
                                         .value(0);
            QCOMPARE(removed.field(sectionN("Quantidade_Criada")), sectionN("0"));
            QVERIFY(office.rows(sectionN("Document.Duplicate.Query"), number).isEmpty());
        }
    }

    // An empty refusal means the file is to be stored; otherwise it is a part of the expected
    // error text.
    void attachmentMustArriveWhole_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("refusal");
        // "YWJj" is the base64 form of the three bytes "abc", so the stated size of 3 is the size
        // after decoding, not the four characters sent.
        QTest::newRow("stored") << "3" << "YWJj" << "";
        // The content is good base64 but decodes to 3 bytes where 4 were announced, as if the end
        // had been cut off.
        QTest::newRow("size differs") << "4" << "YWJj" << "não corresponde";
        // The asterisk is not in the base64 alphabet. A lenient decoder would skip it and could
        // store other bytes than those sent.
        QTest::newRow("not base64") << "3" << "YW*j" << "Base64";
    }

    void attachmentMustArriveWhole()
    {
        QFETCH(QString, size);
        QFETCH(QString, content);
        QFETCH(QString, refusal);
        SampleOfficeClient office(freshPath());
        const QString number = office.scalar(kSectionOpenInvoice);
        const SoapNode reply = office.rows(sectionN("Document.File.Save"), number,
                                           {{"Documento", number}, {"Ficheiro_Nome", "x.PDF"},
                                            {"Ficheiro_Tipo", "application/pdf"}, {"Ficheiro_Tamanho", size},
                                            {"Ficheiro_Conteudo", content}})
                                   .value(0);
        // Listed after the save in both cases, since a refusal has to be seen in the stored files
        // as well as in the reply.
        const QList<SoapNode> listed = office.rows(sectionN("Document.File.Query"), number);
        if (refusal.isEmpty()) {
            QVERIFY(!reply.field(sectionN("Ficheiro")).trimmed().isEmpty());
            // The sample's invoice already holds one file, so the new one is looked for at the end
            // of the list. Its name keeps the capitals of the extension.
            QCOMPARE(sectionColumn(listed, "Nome_Ficheiro").last(), sectionN("x.PDF"));
            // The column holds the decoded bytes, "abc", and not the base64 text that travelled.
            QCOMPARE(office.scalar(sectionN("SELECT content FROM office_document_files ORDER BY id DESC LIMIT 1")),
                     sectionN("abc"));
        } else {
            QVERIFY2(reply.field(sectionN("Erro_Texto")).contains(refusal), qPrintable(reply.field(sectionN("Erro_Texto"))));
            // The one file left is the sample's own; the refused one added no row.
            QCOMPARE(listed.size(), 1);
        }
    }

    // The steps build on each other: the copies are taken from the discounted invoice, the
    // duplicate is closed to give the copy more lines, and the invoice itself is closed last.
    // Moving a step changes the totals expected after it.
    void commandsChangeTheStoredDocument()
    {
        SampleOfficeClient office(freshPath());
        const QString number = office.scalar(kSectionOpenInvoice);
        // Packs total, tax and line count into one text, because scalar() gives a single value.
        // The document's id is appended after the last space.
        const QString totals = sectionN("SELECT total_cents || '/' || tax_cents || '/' || line_count FROM office_documents "
                                        "WHERE id = ");
        // 36,54 in all, of which 4,54 is tax: a base of 32,00.
        QCOMPARE(office.scalar(totals + number), sectionN("3654/454/3"));
        // 10 % off every line: 28,80 and the tax of each line on its own base.
        office.rows(sectionN("Document.Discount.Save"), number, {{"Documento", number}, {"ComandoDesconto", "10"}});
        // 32,00 less 10 % is 28,80; with 4,09 of tax the total is 32,89.
        QCOMPARE(office.scalar(totals + number), sectionN("3289/409/3"));
        // A value is a share of the lines before any discount: 3,20 of 32,00 is 10 % again.
        office.rows(sectionN("Document.Discount.Save"), number, {{"Documento", number}, {"ComandoValorDesconto", "3,20"}});
        // The second discount replaces the first instead of adding to it. Taken again off 28,80,
        // the 3,20 would leave a base of 25,60 and a smaller total.
        QCOMPARE(office.scalar(totals + number), sectionN("3289/409/3"));

        const QString duplicate =
            office.rows(sectionN("Document.Duplicate"), number, {{"Documento", number}}).value(0).field(sectionN("Documento"));
        // The duplicate is a new document with its own id. An empty id is ruled out first, since
        // it would differ from the number as well.
        QVERIFY(!duplicate.isEmpty() && duplicate != number);
        QCOMPARE(office.scalar(totals + duplicate), sectionN("3289/409/3"));
        // Customer code and closed flag run together: "C0001" followed by "0". The duplicate keeps
        // the customer and starts open.
        QCOMPARE(office.scalar(sectionN("SELECT entity || closed FROM office_documents WHERE id = ") + duplicate),
                 sectionN("C00010"));

        // Unlike the duplicate, the copy names the customer it goes to.
        const QString copy = office.rows(sectionN("Document.Copy"), number,
                                         {{"Documento", number}, {"ComandoEntidadeDestino", "C0002"}})
                                 .value(0)
                                 .field(sectionN("Documento"));
        QVERIFY(!copy.isEmpty() && copy != duplicate);
        QCOMPARE(office.scalar(sectionN("SELECT entity FROM office_documents WHERE id = ") + copy), sectionN("C0002"));

        // The lines of the duplicate, closed so it has its number in the series, copied into
        // the copy: six lines.
        office.rows(sectionN("Document.Close"), duplicate, {{"Documento", duplicate}});
        // The line copy finds its source by type, series and number, not by id, so the three are
        // read in one text and split at the bar. They are read after the close, which gives the
        // number.
        const QString visible = office.scalar(sectionN("SELECT document_type || '|' || series || '|' || number FROM "
                                                       "office_documents WHERE id = ")
                                              + duplicate);
        // Below, parts.value(n) gives an empty text when a part is missing, so a bad read ends in
        // a refusal with its reason instead of a crash.
        const QStringList parts = visible.split(QLatin1Char('|'));
        const SoapNode copied = office.rows(sectionN("Document.Line.Copy"), copy,
                                            {{"Documento", copy}, {"ComandoTipoDocumentoCopiar", parts.value(0)},
                                             {"ComandoSerieCopiar", parts.value(1)}, {"ComandoNumeroCopiar", parts.value(2)}})
                                    .value(0);
        // The copied document must still be open to take lines, while the source may be closed. On
        // failure the back end's own error text is shown.
        QVERIFY2(copied.field(sectionN("Linhas_Copiadas")) == u"3", qPrintable(copied.field(sectionN("Erro_Texto"))));
        // Six lines over three rates: each rate's VAT rounded once.
        QCOMPARE(office.scalar(totals + copy), sectionN("6577/817/6"));

        office.rows(sectionN("Document.Lines.Delete"), copy, {{"Documento", copy}});
        // The document itself stays, with no lines and zero totals. Had it been deleted, the query
        // would find no row.
        QCOMPARE(office.scalar(totals + copy), sectionN("0/0/0"));

        office.rows(sectionN("Document.Move"), number, {{"Documento", number}, {"ComandoEntidadeDestino", "C0002"}});
        // A move changes the customer of the same document, so it is read by its old id; no new
        // one is made.
        QCOMPARE(office.scalar(sectionN("SELECT entity FROM office_documents WHERE id = ") + number), sectionN("C0002"));

        // Closed, it refuses every command and changes nothing.
        office.rows(sectionN("Document.Close"), number, {{"Documento", number}});
        // Asks for C0001 although the document is now with C0002. A move to the customer it
        // already has would look the same whether it was refused or done.
        const SoapNode refused = office.rows(sectionN("Document.Move"), number,
                                             {{"Documento", number}, {"ComandoEntidadeDestino", "C0001"}})
                                     .value(0);
        QVERIFY(refused.field(sectionN("Erro_Texto")).contains(sectionN("fechado ou anulado")));
        QCOMPARE(office.scalar(sectionN("SELECT entity FROM office_documents WHERE id = ") + number), sectionN("C0002"));
    }
};

QTEST_MAIN(TestSampleDocumentSectionWrites)
#include "tst_sample_document_section_writes.moc"
