// The document search of the sample back end and print descriptors, on the stored documents.
#include "sample_office_client.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
using SearchFieldList = SampleFieldList;

// The id of the first stored document of company "x" that `where` picks, or empty.
QString searchDocumentId(const SampleOfficeClient &office, const QString &where)
{
    // The condition is pasted into the SQL as it stands, so it has to be a complete expression.
    // The lowest id wins when several documents match.
    const QString id = office.scalar(
        QStringLiteral("SELECT id FROM office_documents WHERE company = 'x' AND side = 'C' AND %1 ORDER BY id LIMIT 1").arg(where));
    return id == u"<none>" ? QString() : id;
}

// Builds the full set of search fields over a span of dates wide enough to leave nothing out.
// Callers pass "%" for a filter that should let everything through.
SearchFieldList searchFields(const QString &entity, const QString &type, const QString &number, const QString &currency)
{
    return {{QStringLiteral("Entidade"), entity},         {QStringLiteral("Inicio"), QStringLiteral("1900-01-01")},
            {QStringLiteral("Fim"), QStringLiteral("2099-12-31")}, {QStringLiteral("Tipo_Documento"), type},
            {QStringLiteral("Numero_Documento"), number}, {QStringLiteral("Moeda"), currency}};
}
} // namespace

// All functions share the one client made in initTestCase, and so one session and one database.
class TestSampleDocumentSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database is let go before the
    // directory is removed.
    std::unique_ptr<SampleOfficeClient> m_office;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_office = std::make_unique<SampleOfficeClient>(m_dir.filePath(QStringLiteral("office.db")));
    }

    // Each row narrows one filter and leaves the others at "%". The last column names the reply
    // field that must then hold the filter's value.
    void theSearchHonoursEachFilter_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("field");
        QTest::newRow("customer") << "C0002" << "%" << "%" << "Entidade";
        QTest::newRow("type") << "%" << "NC" << "%" << "Tipo_Documento";
        QTest::newRow("currency") << "%" << "%" << "USD" << "Moeda";
    }

    void theSearchHonoursEachFilter()
    {
        QFETCH(QString, entity);
        QFETCH(QString, type);
        QFETCH(QString, currency);
        QFETCH(QString, field);
        const QList<SoapNode> found = m_office->rows(QStringLiteral("Document.Search"), QString(),
                                                     searchFields(entity, type, QStringLiteral("%"), currency));
        // Without this an empty reply would pass, as the loop below would have nothing to compare.
        QVERIFY(!found.isEmpty());
        // Picks the one filter that is not "%" in this row: for "Tipo_Documento" the wanted value
        // is "NC".
        const QString wanted = field == u"Entidade" ? entity : field == u"Tipo_Documento" ? type : currency;
        for (const SoapNode &row : found) {
            QCOMPARE(row.field(field), wanted);
        }
        QVERIFY(!found.constFirst().field(QStringLiteral("Total")).isEmpty());
    }

    void aNumberIsFoundInEveryTypeAndSeries()
    {
        // As the client sends a number: every other filter "%".
        const QList<SoapNode> found = m_office->rows(QStringLiteral("Document.Search"), QStringLiteral("3"),
                                                     searchFields(QStringLiteral("%"), QStringLiteral("%"),
                                                                  QStringLiteral("3"), QStringLiteral("%")));
        // Collects each distinct pair of type and series, so several documents of the same pair
        // count once.
        QSet<QString> kinds;
        for (const SoapNode &row : found) {
            QCOMPARE(row.field(QStringLiteral("Numero_Documento")), QStringLiteral("3"));
            kinds.insert(row.field(QStringLiteral("Tipo_Documento")) + QLatin1Char('/') + row.field(QStringLiteral("Serie")));
        }
        // At least two pairs are needed to show that the number is not tied to one type and
        // series. The pairs found are printed on failure.
        QVERIFY2(kinds.size() > 1, qPrintable(QStringList(kinds.cbegin(), kinds.cend()).join(QStringLiteral(","))));
    }

    // A number typed as the lists write it finds that document; the filter's dates still hold.
    // "{T}", "{S}" and "{N}" stand for the first numbered invoice's type, series and number.
    void aNumberAsTheListWritesItStaysWithinTheDates_data()
    {
        // The test body swaps the placeholders for real values, so the rows do not depend on what
        // the sample data holds. When withinDates is true, the search covers the days after the
        // issue date, which leaves the document itself out.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withinDates");
        QTest::addColumn<bool>("found");
        QTest::newRow("type, series and number") << "{T} {S}/{N}" << false << true;
        QTest::newRow("lower case, blanks") << " {t}  {s} / {N} " << false << true;
        QTest::newRow("series and number") << "{S}/{N}" << false << true;
        QTest::newRow("number, outside the dates") << "{N}" << true << false;
        QTest::newRow("type, series and number, outside the dates") << "{T} {S}/{N}" << true << false;
        // The dates are wide open here, so the series that does not match has to be what keeps the
        // document out.
        QTest::newRow("another series") << "{T} ZZ/{N}" << false << false;
    }

    void aNumberAsTheListWritesItStaysWithinTheDates()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withinDates);
        QFETCH(bool, found);
        // Takes the earliest invoice with a number above 0 and joins four columns with bars, so
        // that one scalar() call brings them all. The split below relies on that order: type,
        // series, number, date.
        const QString first = m_office->scalar(QStringLiteral(
            "SELECT document_type || '|' || series || '|' || number || '|' || issued_on FROM office_documents "
            "WHERE company = 'x' AND side = 'C' AND document_type = 'FT' AND number > 0 ORDER BY issued_on, id LIMIT 1"));
        QVERIFY(first != u"<none>");
        const QStringList parts = first.split(QLatin1Char('|'));
        // replace() is case-sensitive by default, so {T} and {t} are separate placeholders, the
        // second filled in lower case.
        typed.replace(QStringLiteral("{T}"), parts[0]).replace(QStringLiteral("{t}"), parts[0].toLower());
        typed.replace(QStringLiteral("{S}"), parts[1]).replace(QStringLiteral("{s}"), parts[1].toLower());
        typed.replace(QStringLiteral("{N}"), parts[2]);
        // The form in which the lists show a document, such as FT A/12.
        const QString listed = QStringLiteral("%1 %2/%3").arg(parts[0], parts[1], parts[2]);
        const QDate day = QDate::fromString(parts[3], Qt::ISODate);
        QVERIFY(day.isValid());
        // Either the whole span, or the week after the document was issued.
        const QDate from = withinDates ? day.addDays(1) : QDate(1900, 1, 1);
        // For a document issued on 10 March the narrow range runs from 11 to 18 March, so the
        // issue date falls just before it.
        const QDate to = withinDates ? day.addDays(8) : QDate(2099, 12, 31);
        const QList<SoapNode> rows = m_office->rows(
            QStringLiteral("Document.Search"), typed,
            {{QStringLiteral("Entidade"), QStringLiteral("%")}, {QStringLiteral("Inicio"), from.toString(Qt::ISODate)},
             {QStringLiteral("Fim"), to.toString(Qt::ISODate)}, {QStringLiteral("Tipo_Documento"), QStringLiteral("%")},
             {QStringLiteral("Numero_Documento"), typed}, {QStringLiteral("Moeda"), QStringLiteral("%")}});
        // Other documents may be among the rows, for instance ones with the same number issued in
        // that week. The loop checks that each of them fits the typed text and the dates; whether
        // the wanted one is there is settled after it.
        for (const SoapNode &row : rows) {
            QCOMPARE(row.field(QStringLiteral("Numero_Documento")), parts[2]);
            const QDate on = QDate::fromString(row.field(QStringLiteral("Data_Documento")), Qt::ISODate);
            QVERIFY2(on >= from && on <= to, qPrintable(on.toString(Qt::ISODate)));
            // With its type it is that one document; a series alone may name it in other types.
            if (typed.contains(parts[0], Qt::CaseInsensitive)) {
                QCOMPARE(row.field(QStringLiteral("Numero_Visivel")), listed);
            } else if (typed.contains(u'/')) {
                // The leading blank makes the series match as a whole: for A/12, a document listed
                // as FT BA/12 does not pass.
                QVERIFY(row.field(QStringLiteral("Numero_Visivel")).endsWith(QStringLiteral(" %1/%2").arg(parts[1], parts[2])));
            }
        }
        // Where a type was typed, the loop lets no row but this document through, so expecting
        // false here means that the reply must be empty.
        QCOMPARE(SampleOfficeClient::hasRow(rows, QStringLiteral("Numero_Visivel"), listed), found);
    }

    // A text that names no document is refused in words, not searched as nothing.
    void aNumberThatNamesNoDocumentIsRefused()
    {
        // The refusal comes as an ordinary row with its message in Erro_Texto. value(0) keeps an
        // empty reply from being read out of range.
        const QString refusal = m_office
                                    ->rows(QStringLiteral("Document.Search"), QStringLiteral("abc"),
                                           searchFields(QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("abc"),
                                                        QStringLiteral("%")))
                                    .value(0)
                                    .field(QStringLiteral("Erro_Texto"));
        QCOMPARE(refusal, QStringLiteral("Escreva o número do documento como na lista: 12, A/12 ou FT A/12."));
    }

    // The where column is a condition for searchDocumentId, and answers tells whether a descriptor
    // must come back.
    void printDescriptors_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("answers");
        QTest::newRow("a document") << "Document.Print.Query" << "system = 0 AND annulled = 0" << true;
        QTest::newRow("a system document") << "Document.Print.Query" << "system = 1" << false;
        QTest::newRow("an unknown document") << "Document.Print.Query" << "id = -1" << false;
        QTest::newRow("a fiscal document") << "Fiscal.Document.Print.Query" << "closed = 1" << true;
        QTest::newRow("an unknown fiscal document") << "Fiscal.Document.Print.Query" << "id = -1" << false;
    }

    void printDescriptors()
    {
        QFETCH(QString, action);
        QFETCH(QString, where);
        QFETCH(bool, answers);
        // No stored document matches "id = -1", so the lookup would give an empty string. A number
        // that is meant not to exist is sent instead.
        const QString document = where == u"id = -1" ? QStringLiteral("999999") : searchDocumentId(*m_office, where);
        QVERIFY(!document.isEmpty());
        const QList<SoapNode> found =
            m_office->rows(action, document, {{QStringLiteral("Documento"), document}});
        // Checks both directions at once: no row when none is due, and at least one when one is.
        // The early return below then keeps constFirst() away from an empty list.
        QCOMPARE(found.isEmpty(), !answers);
        if (!answers) {
            return;
        }
        const SoapNode &descriptor = found.constFirst();
        QCOMPARE(descriptor.field(QStringLiteral("Documento")), document);
        // The page's address carries a print token of the session, never the session itself.
        const QString token = descriptor.field(QStringLiteral("Sessao"));
        QVERIFY(token != m_office->session());
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT session FROM print_tokens WHERE token = '%1'").arg(token)),
                 m_office->session());
        QCOMPARE(descriptor.field(QStringLiteral("Empresa")), QStringLiteral("x"));
        // The names are plain char pointers so that each can serve as the failure message too,
        // telling which field was blank.
        for (const char *name : {"Relatorio", "Tipo_Documento", "Pais", "Codigo_Lingua", "Entidade", "Utilizador"}) {
            QVERIFY2(!descriptor.field(QString::fromUtf8(name)).isEmpty(), name);
        }
    }
};

QTEST_MAIN(TestSampleDocumentSearch)
#include "tst_sample_document_search.moc"
