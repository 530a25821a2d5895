// The office home page of the sample back end: every indicator and bar is what the company's
// stored records add up to, so a document closed or a customer created shows at the next read,
// and after a restart.
#include "sample_office_client.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Indexed by QDate::month() - 1, since Qt counts months from 1: July is month 7 and reads entry 6,
// "Jul". The order of the entries is therefore part of the check on the bar labels.
const QStringList homeMonthNames{QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
                                 QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
                                 QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};

// Cents as the rows write money: "1234.56", "-5.18".
QString homeMoney(qint64 cents)
{
    // The sign is written apart because integer division drops it for small amounts: -5 / 100 is
    // 0, yet the text must be "-0.05". The remainder is padded to two digits, so 1205 becomes
    // "12.05" and not "12.5".
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(qAbs(cents) / 100).arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
}

// Gives a quoted SQL text literal, ready to be put into a query. ISO dates sort as text in
// calendar order, which is what lets BETWEEN work on issued_on.
QString homeDay(const QDate &day)
{
    return QLatin1Char('\'') + day.toString(Qt::ISODate) + QLatin1Char('\'');
}

// What the page shows: the indicators by caption and the bars of each chart in order.
struct HomePage
{
    // A caption sent twice would keep only its last value here; captions below still lists both,
    // so the comparison of the whole list would notice.
    QHash<QString, QString> indicators;
    QStringList captions;
    QHash<QString, QList<SoapNode>> charts;
};

// Sends Home.Read again on every call and keeps nothing between calls, so two results taken around
// a change can be subtracted from each other.
HomePage readHome(SampleOfficeClient &office)
{
    HomePage page;
    for (const SoapNode &row : office.rows(QStringLiteral("Home.Read"), QString())) {
        // Only rows typed "Grafico" are bars, grouped by chart code in the order they arrive. A
        // row of any other type is taken as an indicator.
        if (row.field(QStringLiteral("Tipo")) == u"Grafico") {
            page.charts[row.field(QStringLiteral("Codigo"))].append(row);
        } else {
            page.captions << row.field(QStringLiteral("Descricao"));
            page.indicators.insert(row.field(QStringLiteral("Descricao")), row.field(QStringLiteral("Valor")));
        }
    }
    return page;
}

qint64 homeCents(const QString &money)
{
    // Rounding is needed because the product can fall just below the whole cent: "1.15" times 100
    // is 114.99999999999999 as a double, and truncating would give 114. Plain counts pass through
    // as hundredths, so "7" gives 700, and text that is not a number gives 0.
    return qRound64(money.toDouble() * 100);
}

// Customer sales of company "x" that count, stated by type: what invoices and cash sales
// charge, less what credit notes give back; cancelled, internal and opening documents never.
QString salesBetween(const QDate &from, const QDate &to)
{
    // Both ends of the range are included. An invoice of 3075 cents and a credit note of 1000 add
    // up to 2075. SUM over no rows is NULL, so COALESCE turns a period without sales into 0.
    return QStringLiteral("SELECT COALESCE(SUM(CASE WHEN document_type = 'NC' THEN -total_cents ELSE total_cents END), 0) "
                          "FROM office_documents WHERE company = 'x' AND side = 'C' AND closed = 1 AND annulled = 0 "
                          "AND internal = 0 AND system = 0 AND document_type IN ('FT', 'ND', 'FR', 'FS', 'VB', 'NC') "
                          "AND issued_on BETWEEN %1 AND %2")
        .arg(homeDay(from), homeDay(to));
}

// The customers of "x": neither the final consumer nor a supplier (by the saved type, else by
// the supplier series of the code).
const QString homeCustomers = QStringLiteral(
    "company = 'x' AND code <> '0' AND record NOT LIKE '%\"Tipo_Entidade\":\"S\"%' "
    "AND (code NOT LIKE 'F%' OR record LIKE '%\"Tipo_Entidade\":\"C\"%')");

} // namespace

// Each test works the expected figure out with SQL on the stored tables, or from an amount it has
// just entered, and compares it with what Home.Read answers. A rule changed in the back end has to
// be changed in these queries too.
class TestSampleHomeFigures : public QObject
{
    Q_OBJECT

private:
    SeededSampleFile m_file;

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the seeding is done before any test asks
    // m_file for a path with fresh().
    void initTestCase() { m_file.seed(); }

    void eachIndicatorIsWhatTheRecordsHold_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sql");
        // True when the query returns cents, which must be formatted before they are compared;
        // false for counts, which are compared as the plain text the query gives.
        QTest::addColumn<bool>("money");
        const QDate today = QDate::currentDate();
        const QDate monthStart(today.year(), today.month(), 1);
        // The last day of the month is found as the day before the first of the next one, which
        // handles months of any length: in February 2024 it is 1 March less a day, the 29th.
        QTest::newRow("sales of the month") << "Vendas do mês" << salesBetween(monthStart, monthStart.addMonths(1).addDays(-1)) << true;
        // Adds what is still owed and not the document totals, with no limit on date or type, so
        // old unpaid documents count as well.
        QTest::newRow("customer debt")
            << "Dívida de clientes"
            << "SELECT COALESCE(SUM(debt_cents), 0) FROM office_documents WHERE company = 'x' AND side = 'C' AND closed = 1 "
               "AND annulled = 0"
            << true;
        QTest::newRow("owed to suppliers")
            << "Crédito a fornecedores"
            << "SELECT COALESCE(SUM(debt_cents), 0) FROM office_documents WHERE company = 'x' AND side = 'F' AND closed = 1 "
               "AND annulled = 0"
            << true;
        // The comparison is strict, so a document due today is not yet late. A settled one drops
        // out through debt_cents > 0.
        QTest::newRow("overdue invoices")
            << "Faturas vencidas"
            << QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND side = 'C' AND closed = 1 "
                              "AND annulled = 0 AND debt_cents > 0 AND julianday(due_on) < julianday(%1)")
                   .arg(homeDay(today))
            << false;
        // An order is open unless its state is listed with the phase 'concluida'. A state absent
        // from the 'Estado' list therefore counts as open.
        QTest::newRow("open service orders")
            << "Ordens de serviço abertas"
            << "SELECT COUNT(*) FROM kivo_repairs r WHERE r.company = 'x' AND NOT EXISTS (SELECT 1 FROM kivo_lists s "
               "WHERE s.company = r.company AND s.list = 'Estado' AND s.code = r.state AND s.phase = 'concluida')"
            << false;
        // Inactive means the saved record holds exactly "Activo":"0". A record that does not
        // mention the field counts as active.
        QTest::newRow("active customers")
            << "Clientes ativos"
            << QStringLiteral("SELECT COUNT(*) FROM entities WHERE ") + homeCustomers
                   + QStringLiteral(" AND record NOT LIKE '%\"Activo\":\"0\"%'")
            << false;
        // Goes by the issue date and not by the day of closing. Unlike the sales figure it does
        // not filter by document type or leave out internal documents.
        QTest::newRow("documents today")
            << "Documentos hoje"
            << QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND side = 'C' AND closed = 1 "
                              "AND annulled = 0 AND system = 0 AND issued_on = %1")
                   .arg(homeDay(today))
            << false;
    }

    void eachIndicatorIsWhatTheRecordsHold()
    {
        QFETCH(QString, caption);
        QFETCH(QString, sql);
        QFETCH(bool, money);
        // This body runs once for each data row, and each run opens its own office and makes the
        // update below again.
        SampleOfficeClient office(m_file.fresh());
        // One customer no longer active: the active ones leave it out.
        const SoapReply updated = office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Update"), QStringLiteral("C0009"),
                                              QStringLiteral("<EntidadeFicha><Nome>Cliente parado</Nome>"
                                                             "<Activo>0</Activo></EntidadeFicha>"));
        // Checked first because a refused update would leave no newly inactive customer for the
        // "Clientes ativos" row to leave out.
        QCOMPARE(replyRows(updated).value(0).field(QStringLiteral("Erro")), QStringLiteral("0"));
        // Read after the update, so the query and the page both describe the same records.
        const QString stored = office.scalar(sql);
        const QString shown = readHome(office).indicators.value(caption, QStringLiteral("<none>"));
        QCOMPARE(shown, money ? homeMoney(stored.toLongLong()) : stored);
        // Figures that are all zero would prove nothing about the rule.
        QVERIFY2(stored != u"0", qPrintable(caption));
    }

    void thePageKeepsItsIndicatorsAndTwelveMonthsPerChart()
    {
        SampleOfficeClient office(m_file.fresh());
        const HomePage page = readHome(office);
        // Compares the list and not the hash, so the order of the indicators is checked along with
        // their presence.
        QCOMPARE(page.captions,
                 QStringList({QStringLiteral("Vendas do mês"), QStringLiteral("Dívida de clientes"),
                              QStringLiteral("Crédito a fornecedores"), QStringLiteral("Faturas vencidas"),
                              QStringLiteral("Ordens de serviço abertas"), QStringLiteral("Clientes ativos"),
                              QStringLiteral("Documentos hoje"), QStringLiteral("Margem média")}));
        const QDate today = QDate::currentDate();
        // Counting months from day 1 matters: QDate::addMonths shortens a day the target month
        // lacks, so starting from the 31st would not give the first days that the ranges below
        // need.
        const QDate thisMonth(today.year(), today.month(), 1);
        for (const QString &code : {QStringLiteral("VendasMensaisData"), QStringLiteral("DividasMensaisData"),
                                   QStringLiteral("ClientesNovosData")}) {
            const QList<SoapNode> bars = page.charts.value(code);
            // A failed QCOMPARE leaves the test function, so this also guards the indexing below:
            // a missing chart gives an empty list and stops here.
            QCOMPARE(bars.size(), 12);
            for (int m = 0; m < 12; ++m) {
                // Bars run from the oldest to the newest: m = 0 is eleven months ago and m = 11 is
                // the current month. In June 2024 the first bar is July 2023.
                const QDate month = thisMonth.addMonths(m - 11);
                const QDate last = month.addMonths(1).addDays(-1);
                QCOMPARE(bars[m].field(QStringLiteral("Etiqueta")), homeMonthNames[month.month() - 1]);
                QString expected;
                if (code == u"VendasMensaisData") {
                    // The same rule as the sales indicator, applied to one month; a month without
                    // sales is expected as "0.00".
                    expected = homeMoney(office.scalar(salesBetween(month, last)).toLongLong());
                } else if (code == u"DividasMensaisData") {
                    // This chart counts documents and does not add money: invoices and debit notes
                    // issued in that month that still have something owing today. Paying one
                    // lowers the bar of its month of issue.
                    expected = office.scalar(
                        QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND side = 'C' "
                                       "AND document_type IN ('FT', 'ND') AND closed = 1 AND annulled = 0 AND debt_cents > 0 "
                                       "AND issued_on BETWEEN %1 AND %2")
                            .arg(homeDay(month), homeDay(last)));
                } else {
                    // A customer is new in the month of its first issued document.
                    expected = office.scalar(
                        QStringLiteral("SELECT COUNT(*) FROM entities WHERE ") + homeCustomers
                        + QStringLiteral(" AND (SELECT MIN(issued_on) FROM office_documents d WHERE d.company = 'x' "
                                         "AND d.side = 'C' AND d.entity = entities.code AND d.closed = 1 AND d.annulled = 0) "
                                         "BETWEEN %1 AND %2")
                              .arg(homeDay(month), homeDay(last)));
                }
                // For new customers, one with no closed document has a NULL first date, which
                // BETWEEN never accepts, so it belongs to no bar. One whose first document is
                // older than the twelve months is in none either.
                QCOMPARE(bars[m].field(QStringLiteral("Valor")), expected);
            }
        }
        // The last bar and the indicator cover the same range, the first to the last day of the
        // current month, so their texts must be identical.
        QCOMPARE(page.charts.value(QStringLiteral("VendasMensaisData")).last().field(QStringLiteral("Valor")),
                 page.indicators.value(QStringLiteral("Vendas do mês")));
    }

    void theMarginComesFromTheRecordedCosts()
    {
        SampleOfficeClient office(m_file.fresh());
        // The coffee is the only article bought in: 0.80 with 13 % VAT, its newest purchase price.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(DISTINCT reference) FROM article_movements "
                                              "WHERE company = 'x' AND quantity_in > 0")),
                 QStringLiteral("1"));
        // The newest entry by document date gives the cost, with the higher id deciding between
        // entries of the same day.
        const double cost = office
                                .scalar(QStringLiteral("SELECT price FROM article_movements WHERE company = 'x' "
                                                       "AND reference = 'CAF001' AND quantity_in > 0 "
                                                       "ORDER BY document_date DESC, id DESC LIMIT 1"))
                                .toDouble();
        // The selling price includes VAT, so it is divided by 1.13 to about 0.708 before it is set
        // against the cost. With a cost of 0.35, for example, the margin would be (0.708 - 0.35) /
        // 0.708, shown as "50.6".
        const double net = 0.80 / 1.13;
        QCOMPARE(readHome(office).indicators.value(QStringLiteral("Margem média")),
                 QString::number((net - cost) / net * 100, 'f', 1));
        // Without any cost there is no margin to show, rather than an invented one.
        QSqlQuery forget(office.backend().database());
        // Deletes through the running office's own database, so the next read has to work from the
        // changed table and can't reuse the margin shown just before.
        QVERIFY(forget.exec(QStringLiteral("DELETE FROM article_movements")));
        QCOMPARE(readHome(office).indicators.value(QStringLiteral("Margem média"), QStringLiteral("<none>")), QString());
    }

    // "Faturas vencidas" counts what is past its due day: an invoice closed today and due
    // today is still on time, one due yesterday is late, one settled is not.
    void overdueInvoicesArePastTheirDueDay_data()
    {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<bool>("paid");
        // How much the indicator must rise once the invoice is closed, and settled where the row
        // says so: 1 if it is late and unpaid, otherwise 0.
        QTest::addColumn<int>("grows");
        QTest::newRow("due tomorrow") << 1 << false << 0;
        QTest::newRow("due today") << 0 << false << 0;
        QTest::newRow("due yesterday") << -1 << false << 1;
        QTest::newRow("due a month ago") << -30 << false << 1;
        QTest::newRow("due yesterday, paid") << -1 << true << 0;
    }

    void overdueInvoicesArePastTheirDueDay()
    {
        QFETCH(int, dueInDays);
        QFETCH(bool, paid);
        QFETCH(int, grows);
        SampleOfficeClient office(m_file.fresh());
        // The sample data may already hold overdue invoices, so the test measures the difference
        // and not the figure itself.
        const QString before = readHome(office).indicators.value(QStringLiteral("Faturas vencidas"));
        const QDate today = QDate::currentDate();
        const QDate due = today.addDays(dueInDays);
        // The issue date is the earlier of today and the due day, so no invoice falls due before
        // it is issued: due in -30 days, it is issued on that same day; due tomorrow, it is issued
        // today.
        const QString number = office
                                   .rows(QStringLiteral("Document.Create"), QString(),
                                         {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                          {QStringLiteral("Serie"), QStringLiteral("A")},
                                          {QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                          {QStringLiteral("Data"), std::min(today, due).toString(Qt::ISODate)},
                                          {QStringLiteral("Data_Vencimento"), due.toString(Qt::ISODate)},
                                          {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
                                          {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                                          {QStringLiteral("Descricao_1"), QStringLiteral("Artigo 1")},
                                          {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
                                          {QStringLiteral("Preco_1"), QStringLiteral("10")},
                                          {QStringLiteral("Desconto_1"), QStringLiteral("0")},
                                          {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
                                   .value(0)
                                   .field(QStringLiteral("Documento"));
        // The number goes straight into the SQL text below, so a failed creation has to stop the
        // test here.
        QVERIFY(!number.isEmpty());
        // Makes sure the requested due day was the one stored; otherwise the result would say
        // nothing about the rule under test.
        QCOMPARE(office.scalar(QStringLiteral("SELECT due_on FROM office_documents WHERE id = %1").arg(number)),
                 due.toString(Qt::ISODate));
        // Closing comes before the second reading because only closed documents can count as
        // overdue.
        QCOMPARE(office.rows(QStringLiteral("Document.Close"), number, {{QStringLiteral("Documento"), number}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        if (paid) {
            QSqlQuery settle(office.backend().database());
            // Settles the invoice by clearing its debt directly in the table, without issuing a
            // receipt, so the debt is the only thing that differs from the unpaid row.
            QVERIFY(settle.exec(QStringLiteral("UPDATE office_documents SET debt_cents = 0 WHERE id = %1").arg(number)));
        }
        QCOMPARE(readHome(office).indicators.value(QStringLiteral("Faturas vencidas")).toInt() - before.toInt(), grows);
    }

    void aClosedInvoiceAndANewCustomerShowAtOnceAndAfterARestart()
    {
        // The path is kept because the second office must open this same file; another call to
        // fresh() is not made.
        const QString path = m_file.fresh();
        auto office = std::make_unique<SampleOfficeClient>(path);
        const HomePage before = readHome(*office);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString number = (*office)
                                   .rows(QStringLiteral("Document.Create"), QString(),
                                         {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                          {QStringLiteral("Serie"), QStringLiteral("A")},
                                          {QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                          {QStringLiteral("Data"), today},
                                          {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
                                          {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                                          {QStringLiteral("Descricao_1"), QStringLiteral("Artigo 1")},
                                          {QStringLiteral("Quantidade_1"), QStringLiteral("2")},
                                          {QStringLiteral("Preco_1"), QStringLiteral("12.50")},
                                          {QStringLiteral("Desconto_1"), QStringLiteral("0")},
                                          {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
                                   .value(0)
                                   .field(QStringLiteral("Documento"));
        QVERIFY(!number.isEmpty());
        // A draft is not a sale yet.
        QCOMPARE(readHome(*office).indicators, before.indicators);
        // From here on the invoice counts as a sale, a debt and a document of today.
        QCOMPARE(office
                     ->rows(QStringLiteral("Document.Close"), number, {{QStringLiteral("Documento"), number}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        const qint64 total = 3075; // 2 × 12.50 and 23 % VAT
        const QString customer = replyRows(office->send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                                       QStringLiteral("<EntidadeFicha><Nome>Rita Lopes</Nome>"
                                                                      "<Contribuinte>256789010</Contribuinte></EntidadeFicha>")))
                                     .value(0)
                                     .field(QStringLiteral("Entidade"));
        // The new customer has no document yet, so it should raise the active customers but not
        // the chart of new ones.
        QVERIFY(!customer.isEmpty());

        // The same checks run twice against the one set of figures taken before the changes: first
        // on the running office, then on one reopened from the file.
        for (const char *moment : {"at once", "after a restart"}) {
            if (qstrcmp(moment, "after a restart") == 0) {
                // The old office is destroyed before the new one is built. With the assignment
                // alone, the new one would be constructed while the old still existed, and it
                // would not be a real restart.
                office.reset();
                office = std::make_unique<SampleOfficeClient>(path);
            }
            const HomePage after = readHome(*office);
            // Turns every indicator into hundredths, so money and counts share one subtraction.
            const auto grew = [&](const QString &caption) {
                return homeCents(after.indicators.value(caption)) - homeCents(before.indicators.value(caption));
            };
            QCOMPARE(grew(QStringLiteral("Vendas do mês")), total);
            QCOMPARE(grew(QStringLiteral("Dívida de clientes")), total);
            // One more document is 100 here and not 1, because homeCents multiplies counts by 100
            // as well.
            QCOMPARE(grew(QStringLiteral("Documentos hoje")), 100);
            QCOMPARE(grew(QStringLiteral("Clientes ativos")), 100);
            QCOMPARE(homeCents(after.charts.value(QStringLiteral("VendasMensaisData")).last().field(QStringLiteral("Valor")))
                         - homeCents(before.charts.value(QStringLiteral("VendasMensaisData")).last().field(QStringLiteral("Valor"))),
                     total);
            // This bar is a count read with toInt, so the one new unpaid invoice raises it by 1
            // whatever its amount.
            QCOMPARE(after.charts.value(QStringLiteral("DividasMensaisData")).last().field(QStringLiteral("Valor")).toInt()
                         - before.charts.value(QStringLiteral("DividasMensaisData")).last().field(QStringLiteral("Valor")).toInt(),
                     1);
        }
    }
};

QTEST_MAIN(TestSampleHomeFigures)
#include "tst_sample_home_figures.moc"
