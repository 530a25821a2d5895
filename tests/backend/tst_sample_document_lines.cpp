// One line of an office document written on its own, and the articles as the line creator
// and the line dialog read them: stored, summed again in whole cents and kept across a restart.
#include "sample_office_client.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {
// Gives the first row whose Referencia equals the reference exactly, or nullopt. The row is
// returned by value, so callers may pass the temporary list of a rows() call and keep the result
// after that list is gone.
std::optional<SoapNode> lineRowOf(const QList<SoapNode> &rows, const QString &reference)
{
    for (const SoapNode &row : rows) {
        if (row.field(QStringLiteral("Referencia")) == reference) {
            return row;
        }
    }
    return std::nullopt;
}

// Picks the open invoice of C0001 with the lowest id and exactly three lines. The count matters to
// the write test below, which expects its new line to be numbered 4 and the total to come to fixed
// sums.
const QString kLinesOpenInvoice = QStringLiteral(
    "SELECT id FROM office_documents WHERE company = 'x' AND entity = 'C0001' AND closed = 0 AND line_count = 3 ORDER BY id "
    "LIMIT 1");
} // namespace

// Each function opens its own client on the same file, so whatever one function writes is there
// for the next. Qt Test runs the private slots in the order they are declared, so the function
// that changes an invoice has to stay last: the ones before it count on the stored articles and on
// the three-line invoice as they were first made.
class TestSampleDocumentLines : public QObject
{
    Q_OBJECT

private:
    // The directory lives as long as the test object, so the path stays the same from one function
    // to the next.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("lines.sqlite")); }

private Q_SLOTS:
    // One database for the whole class: every function but the last only reads or is refused.
    void cleanupTestCase() { QFile::remove(path()); }

    // The search text is matched against more than the reference: "caf" has to bring MER012 as
    // well as CAF001. The three articles between them show the three VAT codes INT, RED and NOR.
    void catalogueCarriesVatCodeStockAndFlags()
    {
        SampleOfficeClient office(path());
        const QList<SoapNode> found = office.rows(QStringLiteral("Catalog.Query"), QStringLiteral("caf"));
        const std::optional<SoapNode> expresso = lineRowOf(found, QStringLiteral("CAF001"));
        const std::optional<SoapNode> ground = lineRowOf(found, QStringLiteral("MER012"));
        // Both optionals are checked before the arrows below dereference them; QVERIFY leaves the
        // function when one is empty.
        QVERIFY(expresso && ground);
        QCOMPARE(expresso->field(QStringLiteral("Codigo_Iva_Empresa")), QStringLiteral("INT"));
        // An article without stock control has a blank quantity, not "0". The null QString()
        // compares equal to an empty string, so either form passes.
        QCOMPARE(expresso->field(QStringLiteral("Existencia")), QString());
        QCOMPARE(expresso->field(QStringLiteral("Stock")), QStringLiteral("0"));
        QCOMPARE(ground->field(QStringLiteral("Codigo_Iva_Empresa")), QStringLiteral("RED"));
        // toInt() gives 0 for a blank or unreadable text, so this also fails when the quantity is
        // missing.
        QVERIFY(ground->field(QStringLiteral("Existencia")).toInt() > 0);
        QCOMPARE(ground->field(QStringLiteral("Stock")), QStringLiteral("1"));
        const std::optional<SoapNode> cola = lineRowOf(office.rows(QStringLiteral("Catalog.Query"), QStringLiteral("BEB004")),
                                         QStringLiteral("BEB004"));
        QVERIFY(cola);
        QCOMPARE(cola->field(QStringLiteral("Codigo_Iva_Empresa")), QStringLiteral("NOR"));
    }

    // The two flags are independent columns: an article made to order is neither a service nor
    // kept in stock, so both are "0" and neither can be worked out from the other.
    void articleReadGivesItsFlags_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("stock");
        QTest::newRow("stock article") << QStringLiteral("BEB004") << QStringLiteral("0") << QStringLiteral("1");
        QTest::newRow("made to order") << QStringLiteral("PRA001") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("service") << QStringLiteral("DIV013") << QStringLiteral("1") << QStringLiteral("0");
    }
    void articleReadGivesItsFlags()
    {
        QFETCH(QString, reference);
        QFETCH(QString, service);
        QFETCH(QString, stock);
        SampleOfficeClient office(path());
        const QList<SoapNode> article = office.rows(QStringLiteral("Catalog.Read"), reference);
        // The size is checked first because first() must not be called on an empty list.
        QCOMPARE(article.size(), 1);
        QCOMPARE(article.first().field(QStringLiteral("Referencia")), reference);
        // The same read is asked again for its "Empresa1" rows; the flags are looked for there,
        // while the reference above comes from the default rows.
        const QList<SoapNode> flags = office.rows(QStringLiteral("Catalog.Read"), reference, {}, 0, QStringLiteral("Empresa1"));
        QCOMPARE(flags.size(), 1);
        QCOMPARE(flags.first().field(QStringLiteral("Servico")), service);
        QCOMPARE(flags.first().field(QStringLiteral("Stock")), stock);
        // An unknown reference is answered with no row at all, not with a row of blank fields.
        QVERIFY(office.rows(QStringLiteral("Catalog.Read"), QStringLiteral("NAOEXISTE")).isEmpty());
    }

    // Each row spoils one thing in an otherwise good request, so the refusal can be put down to
    // that one thing. The text column holds a part of the message that must come back.
    void refusedLineWriteChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("document"); // SQL picking the document
        QTest::addColumn<SampleFieldList>("fields");
        QTest::addColumn<QString>("text");
        // The order of the pairs matters: removeFirst() below drops the article, and index 1 is
        // the quantity.
        const SampleFieldList good{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                                 {QStringLiteral("Quantidade"), QStringLiteral("1")},
                                 {QStringLiteral("Preco"), QStringLiteral("1")}};
        // The fields sent with this document are the good ones, so its closed state is what has to
        // cause the refusal.
        const QString closed = QStringLiteral("SELECT id FROM office_documents WHERE company = 'x' AND closed = 1 LIMIT 1");
        QTest::newRow("closed document") << QStringLiteral("Document.Line.Create") << closed << good
                                         << QStringLiteral("fechado ou anulado");
        SampleFieldList noReference = good;
        noReference.removeFirst();
        QTest::newRow("no article") << QStringLiteral("Document.Line.Create") << kLinesOpenInvoice << noReference
                                    << QStringLiteral("Indique o artigo");
        SampleFieldList badQuantity = good;
        badQuantity[1].second = QStringLiteral("1.2.3");
        QTest::newRow("quantity that does not read") << QStringLiteral("Document.Line.Create") << kLinesOpenInvoice << badQuantity
                                                     << QStringLiteral("valor inválido em Quantidade");
        // One rate below 0 and one above 100, so both ends of the range are tried.
        for (const QString &rate : {QStringLiteral("-23"), QStringLiteral("123")}) {
            SampleFieldList ownRate = good;
            ownRate.append({QStringLiteral("Taxa_IVA"), rate});
            QTest::addRow("VAT rate %s", qPrintable(rate))
                << QStringLiteral("Document.Line.Create") << kLinesOpenInvoice << ownRate
                << QStringLiteral("taxa de IVA fora de 0 a 100");
        }
        // The document exists here and the line identifier does not, so the check has to look for
        // the line within the document.
        SampleFieldList otherLine = good;
        otherLine.append({QStringLiteral("Numero_Linha_Documento"), QStringLiteral("999999")});
        QTest::newRow("line of no document") << QStringLiteral("Document.Line.Update") << kLinesOpenInvoice << otherLine
                                             << QStringLiteral("não existe no documento");
        // With no fields there is no line identifier, and the refusal is the same as for an
        // identifier that matches nothing.
        QTest::newRow("delete without identifier") << QStringLiteral("Document.Line.Delete") << kLinesOpenInvoice
                                                   << SampleFieldList{} << QStringLiteral("não existe no documento");
        // The query yields the text abc itself, which then goes out as the document number.
        QTest::newRow("unknown document") << QStringLiteral("Document.Line.Create") << QStringLiteral("SELECT 'abc'") << good
                                          << QStringLiteral("não existe");
    }
    void refusedLineWriteChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, document);
        QFETCH(SampleFieldList, fields);
        QFETCH(QString, text);
        SampleOfficeClient office(path());
        // Folds the lines and the cents of every document into one string, so a line added,
        // removed, renumbered or reworded shows up, and so does a changed total on some other
        // document.
        const QString state = QStringLiteral(
            "SELECT (SELECT group_concat(id || line_no || quantity || description) FROM office_document_lines) || '/' || "
            "(SELECT group_concat(total_cents || tax_cents) FROM office_documents)");
        const QString before = office.scalar(state);
        const QString number = office.scalar(document);
        // value(0) gives a default row when the reply is empty, so a missing refusal fails the
        // next check instead of reading past the end of the list.
        const SoapNode row = office.rows(action, number, fields).value(0);
        QVERIFY2(row.field(QStringLiteral("Erro_Texto")).contains(text), qPrintable(row.field(QStringLiteral("Erro_Texto"))));
        QCOMPARE(office.scalar(state), before);
    }

    // Follows one invoice through a create, an update and a delete, checking the total after each
    // step. The sums build on each other, so the steps cannot be reordered: 38.80 after the
    // create, 45.92 after the update, 36.08 after the delete.
    void lineWritesSumTheDocumentAgainAndSurviveARestart()
    {
        // Both are declared outside the block because they are compared again after the first
        // client is gone.
        QString number;
        QString created;
        {
            // The block ends this client's life before the second one opens the file, so what is
            // read afterwards has to come from the file.
            SampleOfficeClient office(path());
            number = office.scalar(kLinesOpenInvoice);
            // 2.5 × 0.80 at 13 %: 2.00 + 0.26; the description comes from the article.
            const QList<SoapNode> reply = office.rows(
                QStringLiteral("Document.Line.Create"), number,
                {{QStringLiteral("Documento"), number}, {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                 {QStringLiteral("Quantidade"), QStringLiteral("2.5")}, {QStringLiteral("Preco"), QStringLiteral("0.80")},
                 {QStringLiteral("IVA"), QStringLiteral("INT")}});
            created = reply.value(0).field(QStringLiteral("Numero_Linha_Documento"));
            QVERIFY(created.toLongLong() > 0);
            // Linha is the position within the document and Numero_Linha_Documento the identifier.
            // The position changes when an earlier line goes; the identifier is what updates and
            // deletes name.
            QCOMPARE(reply.value(0).field(QStringLiteral("Linha")), QStringLiteral("4"));
            // The new line adds 2.26, so the invoice stood at 36.54 before.
            QCOMPARE(office.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Valor_Total")),
                     QStringLiteral("38.80"));

            // The Bitoque line to 3 at 10 % off: 27.00 − 2.70 = 24.30 + 3.159 tax.
            const std::optional<SoapNode> dish = lineRowOf(office.rows(QStringLiteral("Document.Line.Query"), number), QStringLiteral("PRA001"));
            QVERIFY(dish);
            // The reply is not looked at; the new total shows whether the update was applied. The
            // line's tax is rounded to the cent in its total: 24.30 + 3.159 = 27.459, stored as
            // 27.46.
            office.rows(QStringLiteral("Document.Line.Update"), number,
                        {{QStringLiteral("Documento"), number},
                         {QStringLiteral("Numero_Linha_Documento"), dish->field(QStringLiteral("Numero_Linha_Documento"))},
                         {QStringLiteral("Referencia"), QStringLiteral("PRA001")},
                         {QStringLiteral("Descricao"), QStringLiteral("Bitoque no prato")},
                         {QStringLiteral("Quantidade"), QStringLiteral("3")}, {QStringLiteral("Preco"), QStringLiteral("9.00")},
                         {QStringLiteral("Desconto"), QStringLiteral("10")}, {QStringLiteral("IVA"), QStringLiteral("INT")}});
            // 9.84 + 27.46 + 6.36 + 2.26
            QCOMPARE(office.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Valor_Total")),
                     QStringLiteral("45.92"));

            // The first line goes; those after it move up.
            const std::optional<SoapNode> cola = lineRowOf(office.rows(QStringLiteral("Document.Line.Query"), number), QStringLiteral("BEB004"));
            QVERIFY(cola);
            office.rows(QStringLiteral("Document.Line.Delete"), number,
                        {{QStringLiteral("Documento"), number},
                         {QStringLiteral("Numero_Linha_Documento"), cola->field(QStringLiteral("Numero_Linha_Documento"))}});
        }
        SampleOfficeClient reopened(path());
        const QList<SoapNode> lines = reopened.rows(QStringLiteral("Document.Line.Query"), number);
        QStringList shown;
        for (const SoapNode &line : lines) {
            shown << line.field(QStringLiteral("Linha")) + QLatin1Char(' ') + line.field(QStringLiteral("Referencia")) + QLatin1Char(' ')
                    + line.field(QStringLiteral("Descricao")) + QLatin1Char(' ') + line.field(QStringLiteral("Total_Linha"));
        }
        // With the first line gone, positions 2, 3 and 4 have become 1, 2 and 3. The dish keeps
        // the description sent with the update, while the coffee has the one taken from its
        // article.
        QCOMPARE(shown, QStringList({QStringLiteral("1 PRA001 Bitoque no prato 27.46"), QStringLiteral("2 BEB001 Água 0,5 L 6.36"),
                                     QStringLiteral("3 CAF001 Café expresso 2.26")}));
        // The created line moved from position 4 to 3 and still has the identifier it was given.
        QCOMPARE(lines.last().field(QStringLiteral("Numero_Linha_Documento")), created);
        const SoapNode header = reopened.rows(QStringLiteral("Document.Read"), number).value(0);
        // 45.92 less the 9.84 of the deleted line.
        QCOMPARE(header.field(QStringLiteral("Valor_Total")), QStringLiteral("36.08"));
        QCOMPARE(header.field(QStringLiteral("Total_Linhas")), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestSampleDocumentLines)
#include "tst_sample_document_lines.moc"
