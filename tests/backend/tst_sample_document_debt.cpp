// What an issued document asks of the customer follows its type wherever it is issued (here a
// repair's document).
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

#include <algorithm>

namespace {
QString debtText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The error text of a reply's first row, empty when it was accepted.
QString debtRefusal(const QList<SoapNode> &rows)
{
    const SoapNode row = rows.value(0);
    return row.field(debtText("Erro")) == u"1" ? row.field(debtText("Erro_Texto")) : QString();
}

QList<SoapNode> kivoRows(SampleOfficeClient &office, const QString &operation, const SampleFieldList &fields)
{
    return office.rows(debtText("KIVO"), QString(), SampleFieldList{{debtText("Operation"), operation}} + fields);
}

// A repair of C0002 taken in now with one part and one service; its number.
QString repairWithTwoLines(SampleOfficeClient &office)
{
    kivoRows(office, debtText("Create"), {{debtText("Entidade"), debtText("C0002")}, {debtText("Descricao"), debtText("Tablet")}});
    const QString number = office.scalar(debtText("SELECT MAX(number) FROM kivo_repairs WHERE company = 'x'"));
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
} // namespace

class TestSampleDocumentDebt : public QObject
{
    Q_OBJECT

    SeededSampleFile m_file;

private Q_SLOTS:
    void initTestCase() { m_file.seed(); }
    void init() { m_file.fresh(); }

    // 40 + 25,50 at 23 %: 80,57. Each type is numbered in its series after the last number given.
    void aRepairsDocumentAsksWhatItsTypeAsks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored"); // debit credit debt settled, as cents
        QTest::addColumn<qint64>("listed");  // the open debt listed; 0 when it is not listed
        QTest::newRow("invoice") << debtText("FT") << debtText("8057 0 8057 0") << qint64(8057);
        QTest::newRow("invoice-receipt") << debtText("FR") << debtText("8057 0 0 1") << qint64(0);
        QTest::newRow("simplified invoice") << debtText("FS") << debtText("8057 0 0 1") << qint64(0);
        QTest::newRow("credit note") << debtText("NC") << debtText("0 8057 -8057 0") << qint64(-8057);
    }
    void aRepairsDocumentAsksWhatItsTypeAsks()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(qint64, listed);
        SampleOfficeClient office(m_file.path());
        const QString repair = repairWithTwoLines(office);
        // Past every number given in the series, and never below the number the series holds next.
        const qint64 used = office
                                .scalar(debtText("SELECT COALESCE(MAX(number), 0) FROM office_documents WHERE company = 'x' "
                                                 "AND side = 'C' AND series = 'A' AND document_type = '%1'")
                                            .arg(type))
                                .toLongLong();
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
        QCOMPARE(debtRefusal(made), QString());
        const QString id = made.value(0).field(debtText("Documento"));
        QCOMPARE(office.scalar(debtText("SELECT debit_cents || ' ' || credit_cents || ' ' || debt_cents || ' ' || settled "
                                        "FROM office_documents WHERE id = ")
                               + id),
                 stored);
        const QString number = QString::number(std::max(used + 1, next));
        QCOMPARE(office.scalar(debtText("SELECT number FROM office_documents WHERE id = ") + id), number);
        QCOMPARE(made.value(0).field(debtText("Numero_Visivel")), type + debtText(" A/") + number);
        QCOMPARE(listedDebt(office, id).value_or(0), listed);
    }

    // A type that opens no debt of its own, or that the company does not have, is refused and
    // nothing is issued.
    void aRepairsDocumentOfAnotherTypeIsRefused_data()
    {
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
        const QString documents = debtText("SELECT COUNT(*) || ' ' || (SELECT group_concat(next_number) FROM series) "
                                           "FROM office_documents");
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
        QVERIFY(SampleOfficeClient::hasRow(offered, debtText("Codigo"), debtText("FR")));
        QVERIFY(SampleOfficeClient::hasRow(offered, debtText("Codigo"), debtText("NC")));
        QVERIFY(!SampleOfficeClient::hasRow(offered, debtText("Codigo"), type));
    }
};

QTEST_MAIN(TestSampleDocumentDebt)
#include "tst_sample_document_debt.moc"
