// A document write sent again under its id, as a client does after a lost reply: the sample back
// end applies it once and answers the repeat from its store, with the row the first one made.
#include "sample_office_client.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// An open invoice, since a closed document refuses new lines. The ORDER BY makes the choice the
// same on each run.
const QString kRepeatedInvoice = QStringLiteral(
    "SELECT id FROM office_documents WHERE company = 'x' AND entity = 'C0001' AND closed = 0 AND line_count = 3 ORDER BY id "
    "LIMIT 1");
} // namespace

// One test body serves four kinds of write. What differs is in the table: the action, its fields,
// a query that shows whether the write took effect, and the reply field that must not be blank.
class TestSampleDocumentRepeatedIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the count column %1 is replaced by the document's id when the test runs. The Documento
    // field is absent from the field lists for the same reason: the id is not known until the
    // database is open.
    void aRepeatIsAnsweredFromTheStore_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<SampleFieldList>("fields");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("rowKey");
        QTest::newRow("line create") << QStringLiteral("Document.Line.Create")
                                     << SampleFieldList{{QStringLiteral("Referencia"), QStringLiteral("BEB001")},
                                                        {QStringLiteral("Quantidade"), QStringLiteral("2")},
                                                        {QStringLiteral("Preco"), QStringLiteral("1.20")},
                                                        {QStringLiteral("IVA"), QStringLiteral("RED")}}
                                     << QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1")
                                     << QStringLiteral("Numero_Linha_Documento");
        QTest::newRow("payment") << QStringLiteral("Document.Payment.Save")
                                 << SampleFieldList{{QStringLiteral("Pagamento_Data"), QStringLiteral("2026-03-02")},
                                                    {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                                                    {QStringLiteral("Pagamento_Valor"), QStringLiteral("1,00")}}
                                 << QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = %1")
                                 << QStringLiteral("Gravado");
        QTest::newRow("file") << QStringLiteral("Document.File.Save")
                              << SampleFieldList{{QStringLiteral("Ficheiro_Nome"), QStringLiteral("guia.txt")},
                                                 {QStringLiteral("Ficheiro_Tipo"), QStringLiteral("txt")},
                                                 {QStringLiteral("Ficheiro_Tamanho"), QStringLiteral("4")},
                                                 {QStringLiteral("Ficheiro_Conteudo"), QStringLiteral("Z3VpYQ==")}}
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_files WHERE document = %1")
                              << QStringLiteral("Ficheiro");
        // A header save adds no row that could be counted, so its query reads the time of change
        // and the stored record instead. A repeat that was applied again could show in either.
        QTest::newRow("header save") << QStringLiteral("Document.Update")
                                     << SampleFieldList{{QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã")}}
                                     << QStringLiteral("SELECT changed_at || ' ' || record FROM office_documents WHERE id = %1")
                                     << QStringLiteral("Documento");
    }
    void aRepeatIsAnsweredFromTheStore()
    {
        QFETCH(QString, action);
        QFETCH(SampleFieldList, fields);
        QFETCH(QString, count);
        QFETCH(QString, rowKey);
        // Each table row gets a fresh directory and so a database of its own; the lines, payments
        // and files made by one row do not reach the next. It is declared before the client and
        // therefore outlives it.
        QTemporaryDir dir;
        SampleOfficeClient office(dir.filePath(QStringLiteral("repeat.sqlite")), true);
        const QString number = office.scalar(kRepeatedInvoice);
        QVERIFY(number != u"<none>");
        fields.prepend({QStringLiteral("Documento"), number});
        const QString xml = SampleOfficeClient::fieldsXml(fields);
        // The id is drawn once and given to both sends. The action, number and fields are the same
        // too, so the second send is a true repeat of the first.
        const QString comId = office.freshComId();
        const SoapReply first = office.send(QStringLiteral("JQ"), action, number, xml, 0, comId);
        const QList<SoapNode> made = replyRows(first, QStringLiteral("Empresa"));
        // The first write must have succeeded, with one row, a filled key and no error code.
        // Otherwise two equal refusals would pass the comparisons below.
        QCOMPARE(made.size(), 1);
        QVERIFY(!made.constFirst().field(rowKey).isEmpty());
        QCOMPARE(made.constFirst().field(QStringLiteral("Codigo_Erro")), QString());
        // Read after the first write and before the repeat, so it already includes what the first
        // write made.
        const QString stored = office.scalar(count.arg(number));

        const SoapReply repeat = office.send(QStringLiteral("JQ"), action, number, xml, 0, comId);
        // The whole body is compared, so a line made afresh under a new identifier would show here
        // even if everything else were equal.
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(replyRows(repeat, QStringLiteral("Empresa")).constFirst().field(rowKey), made.constFirst().field(rowKey));
        QCOMPARE(office.scalar(count.arg(number)), stored);

        // Another id is another row made (a header save of the same values changes nothing seen).
        if (action != u"Document.Update") {
            // This shows that the id decides and not the content. For a line create on an invoice
            // with three lines, the count is 4 after the first send, still 4 after the repeat and
            // 5 after this one.
            office.send(QStringLiteral("JQ"), action, number, xml, 0, office.freshComId());
            QVERIFY(office.scalar(count.arg(number)) != stored);
        }
    }
};

QTEST_MAIN(TestSampleDocumentRepeatedIds)
#include "tst_sample_document_repeated_ids.moc"
