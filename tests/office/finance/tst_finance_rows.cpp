/*
 * Checks the rules behind the finance lists without opening a window: running balances, date
 * reading, the fields a document search sends, status texts and whether a row may be printed. Each
 * test hands plain texts or rows to one function and compares the text or flag that comes back,
 * mostly from a data table. Failures arrive as FormatError, which financeFailure turns into a
 * message that can be compared like any other value. Two date readings must be kept apart: the
 * lenient one lets a day past the month run on into the next, while the search refuses it.
 */
#include "core/numbers/office_date.h"
#include "office/finance/account/current_account_rows.h"
#include "office/finance/finance_row_rules.h"
#include "office/finance/search/document_search.h"
#include "platform/errors/format_error.h"

#include <QTest>

namespace {
// Amounts go in as text because the tested function does the parsing. An empty text means no
// amount on that side and has to count as zero.
Row movement(const QString &debit, const QString &credit)
{
    return Row{{QStringLiteral("Documento"), QStringLiteral("7")},
               {QStringLiteral("Valor_Debito"), debit},
               {QStringLiteral("Valor_Credito"), credit}};
}

QStringList subtotals(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows) {
        out << row.value(QStringLiteral("Subtotal"));
    }
    return out;
}

// Gives the message of a FormatError, or a null string when nothing was thrown, so a failure that
// does not happen shows up as a text mismatch. Other exception types are not caught here.
QString financeFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QString();
}

// The dates are stored without a check, so that tests can pass unreadable ones. The caller fills
// in any other field it needs.
DocumentSearchQuery datedQuery(const QString &start, const QString &end)
{
    DocumentSearchQuery query;
    query.startDate = start;
    query.endDate = end;
    return query;
}
} // namespace

class TestFinanceRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The three lists run in parallel: entry i of debits and credits makes row i, and entry i of
    // balances is the total after that row. The amounts come in two notations, with a decimal
    // comma and thousands points or with a plain decimal point; the balance is written with a
    // point and four decimals.
    void runningBalance_data()
    {
        QTest::addColumn<QStringList>("debits");
        QTest::addColumn<QStringList>("credits");
        QTest::addColumn<QStringList>("balances");
        QTest::newRow("thousands point, decimal comma") << QStringList{"1.234,5"} << QStringList{""}
                                                        << QStringList{"1234.5000"};
        QTest::newRow("a lone credit of five ten-thousandths")
            << QStringList{""} << QStringList{"0,0005"} << QStringList{"-0.0005"};
        // Step by step: 100, then less 150.25 gives -50.25, plus 0.0001 gives -50.2499, and the
        // last row adds 10 and takes away -5, which makes -35.2499. A negative credit therefore
        // raises the balance.
        QTest::newRow("debits less credits in order")
            << QStringList{"100", "", "0,0001", "10"} << QStringList{"", "150,25", "", "-5"}
            << QStringList{"100.0000", "-50.2500", "-50.2499", "-35.2499"};
        // Far past what a double holds to the ten-thousandth.
        QTest::newRow("thirty digits") << QStringList{"123456789012345678901234567890.0001", "0.0001"}
                                       << QStringList{"", ""}
                                       << QStringList{"123456789012345678901234567890.0001",
                                                      "123456789012345678901234567890.0002"};
    }

    void runningBalance()
    {
        QFETCH(QStringList, debits);
        QFETCH(QStringList, credits);
        QFETCH(QStringList, balances);
        QList<Row> rows;
        // The loop counts the debits and uses the same index for the credits, so both lists must
        // be equally long; an empty text fills the side without an amount.
        for (qsizetype i = 0; i < debits.size(); ++i) {
            rows << movement(debits[i], credits[i]);
        }
        QCOMPARE(subtotals(currentAccountRows(rows)), balances);
    }

    // Row order is visible to the user of the row, so writing the balance must not disturb it: an
    // existing Subtotal is overwritten where it stands, and a missing one is added at the end. The
    // old text is replaced without being read as a number.
    void subtotalKeepsTheRowsOrder()
    {
        const Row withOld{{QStringLiteral("Subtotal"), QStringLiteral("old")},
                          {QStringLiteral("Valor_Debito"), QStringLiteral("2")},
                          {QStringLiteral("Nome"), QStringLiteral("Ana")}};
        const Row without{{QStringLiteral("Valor_Credito"), QStringLiteral("1")},
                          {QStringLiteral("Nome"), QStringLiteral("Rui")}};
        const QList<Row> rows = currentAccountRows({withOld, without});
        QCOMPARE(rows[0].keys(), (QStringList{"Subtotal", "Valor_Debito", "Nome"}));
        QCOMPARE(rows[0].value(QStringLiteral("Subtotal")), QStringLiteral("2.0000"));
        QCOMPARE(rows[1].keys(), (QStringList{"Valor_Credito", "Nome", "Subtotal"}));
        // The balance carries over from the first row: 2 less the credit of 1.
        QCOMPARE(rows[1].value(QStringLiteral("Subtotal")), QStringLiteral("1.0000"));
    }

    void oneUnreadableAmountFailsTheList_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        // The balance holds four decimals, so a fifth digit is refused rather than rounded away.
        QTest::newRow("five decimals") << "1,00005" << "";
        QTest::newRow("two commas") << "" << "1,2,3";
        // With both signs present the comma has to be the decimal one. A point after it cannot be
        // read, so the text is refused instead of being taken for another amount.
        QTest::newRow("English thousands") << "1,234.56" << "";
    }

    void oneUnreadableAmountFailsTheList()
    {
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QList<Row> rows;
        const QString message = financeFailure([&] {
            // The assignment happens only if the call returns. The first movement is readable, but
            // the throw caused by the second leaves rows empty, so no partial list gets out.
            rows = currentAccountRows({movement(QStringLiteral("5"), QString()), movement(debit, credit)});
        });
        QCOMPARE(message, QStringLiteral("Valor monetário inválido na conta corrente"));
        QVERIFY(rows.isEmpty());
    }

    // Parts out of range are carried over instead of being refused, as long as the result stays
    // within the supported years. In the day-first row, 2023 days counted on from 1 February of
    // year 3 end on 16 August of year 8.
    void lenientDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date"); // empty: does not read
        QTest::newRow("plain") << "2024-02-03" << "2024-02-03";
        QTest::newRow("short numbers") << "2024-2-3" << "2024-02-03";
        // February 2024 has 29 days, so day 30 is one too many and lands on 1 March.
        QTest::newRow("day past the month") << "2024-02-30" << "2024-03-01";
        QTest::newRow("month past the year") << "2024-13-01" << "2025-01-01";
        // Day zero is the day before the first, so one day before 1 March 2024 is 29 February.
        QTest::newRow("day zero") << "2024-03-00" << "2024-02-29";
        // Month zero is the month before January, which is December of the previous year.
        QTest::newRow("month zero") << "2024-00-10" << "2023-12-10";
        // Text after the day is ignored, whereas text before the year, tested below, makes the
        // whole date unreadable.
        QTest::newRow("time after the day") << "2024-02-03T10:00" << "2024-02-03";
        QTest::newRow("slashes") << "2024/02/03" << "";
        // Read as year 3, month 2 and day 2024.
        QTest::newRow("day first") << "03-02-2024" << "0008-08-16";
        QTest::newRow("no day") << "2024-02-" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("text before") << "x2024-02-03" << "";
        QTest::newRow("year zero") << "0-01-01" << "";
        // Carrying the extra day over would lead to 1 January 10000, which is out of range.
        QTest::newRow("beyond year 9999") << "9999-12-32" << "";
        // The value would be a plain 3; it is the length of the number that is refused.
        QTest::newRow("too many digits") << "2024-02-0000000003" << "";
    }

    void lenientDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const std::optional<QDate> read = OfficeDate::readLenient(text);
        if (date.isEmpty()) {
            QVERIFY(!read);
        } else {
            QVERIFY(read);
            // Writing the date back gives the padded form, so "2024-2-3" is compared as
            // "2024-02-03".
            QCOMPARE(OfficeDate::write(*read), date);
        }
    }

    // The day number is kept and runs on when the month is too short. 31 May 2023 leads to 31
    // February, three days past the 28th, so 3 March; in the leap year 2024 it is 2 March.
    // QDate::addMonths would stop at the last day of February instead.
    void initialDateIsThreeMonthsBefore_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::newRow("31 May") << QDate(2023, 5, 31) << "2023-03-03";
        QTest::newRow("31 May, leap year") << QDate(2024, 5, 31) << "2024-03-02";
        QTest::newRow("January") << QDate(2024, 1, 15) << "2023-10-15";
        // Three months back is 31 September, one day past the end of that month.
        QTest::newRow("31 December") << QDate(2024, 12, 31) << "2024-10-01";
        QTest::newRow("plain") << QDate(2024, 8, 20) << "2024-05-20";
    }

    void initialDateIsThreeMonthsBefore()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QCOMPARE(documentSearchInitialDate(today), start);
    }

    // A number narrows the filter: the dates and the other choices on the screen still hold.
    void searchByNumberKeepsTheFilter()
    {
        // The dates are given in reverse, so this also shows that they are put in order when a
        // number is present. The number loses its outer spaces and keeps the inner one.
        DocumentSearchQuery query = datedQuery(QStringLiteral("2024-03-31"), QStringLiteral("2024-01-01"));
        query.currency = QStringLiteral("EUR");
        query.documentType = QStringLiteral("FT");
        query.entity = QStringLiteral("C1");
        query.documentNumber = QStringLiteral("  FT A/12 ");
        const Row fields = documentSearchFields(query);
        // The order of the fields is checked first, because the loop below matches the values to
        // them by position.
        QCOMPARE(fields.keys(), (QStringList{"Entidade", "Inicio", "Fim", "Tipo_Documento", "Numero_Documento", "Moeda"}));
        const QStringList values{"C1", "2024-01-01", "2024-03-31", "FT", "FT A/12", "EUR"};
        for (qsizetype i = 0; i < values.size(); ++i) {
            QCOMPARE(fields.value(fields.keys()[i]), values[i]);
        }
        // Giving a document number does not excuse a bad date; the query is refused all the same.
        query.startDate = QStringLiteral("not a date");
        QVERIFY_THROWS_EXCEPTION(FormatError, documentSearchFields(query));
    }

    void searchByDates_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::newRow("in order") << " 2024-01-01 " << "2024-03-31" << "2024-01-01" << "2024-03-31";
        QTest::newRow("reversed") << "2024-03-31" << "2024-01-01" << "2024-01-01" << "2024-03-31";
        QTest::newRow("same day") << "2024-05-05" << "2024-05-05" << "2024-05-05" << "2024-05-05";
    }

    void searchByDates()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        DocumentSearchQuery query = datedQuery(start, end);
        query.entity = QStringLiteral(" C1 ");
        // A type or number made up of spaces has to go out as "%", not as an empty text. The
        // entity is trimmed too, from " C1 " to "C1".
        query.documentType = QStringLiteral(" ");
        query.currency = QStringLiteral("EUR");
        query.documentNumber = QStringLiteral("   ");
        const Row fields = documentSearchFields(query);
        QCOMPARE(fields.keys(), (QStringList{"Entidade", "Inicio", "Fim", "Tipo_Documento", "Numero_Documento", "Moeda"}));
        QCOMPARE(fields.value(QStringLiteral("Entidade")), QStringLiteral("C1"));
        QCOMPARE(fields.value(QStringLiteral("Inicio")), inicio);
        QCOMPARE(fields.value(QStringLiteral("Fim")), fim);
        QCOMPARE(fields.value(QStringLiteral("Tipo_Documento")), QStringLiteral("%"));
        QCOMPARE(fields.value(QStringLiteral("Numero_Documento")), QStringLiteral("%"));
        QCOMPARE(fields.value(QStringLiteral("Moeda")), QStringLiteral("EUR"));
    }

    // One unreadable date is enough to refuse the query, whichever end it is.
    void searchWithoutReadableDatesFails_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("blank start") << "  " << "2024-01-01";
        QTest::newRow("blank end") << "2024-01-01" << "";
        QTest::newRow("slashes") << "2024/01/01" << "2024-01-02";
        // Days that do not exist are refused, never run on.
        QTest::newRow("30 February") << "2024-02-30" << "2024-03-31";
        QTest::newRow("month 13") << "2024-01-01" << "2024-13-01";
    }

    void searchWithoutReadableDatesFails()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The same message covers a blank date, a wrong format and a day that does not exist, so
        // it can be compared without a column in the table.
        QCOMPARE(financeFailure([&] { documentSearchFields(datedQuery(start, end)); }),
                 QStringLiteral("Indique datas válidas (aaaa-mm-dd)."));
    }

    // The first match wins: cancelled, then internal, then closed, and open when none is set. Here
    // " Sim " counts as yes, unlike in the print rule tested below, so the two ways of reading a
    // flag must not be merged.
    void searchStatus_data()
    {
        QTest::addColumn<QString>("anulado");
        QTest::addColumn<QString>("interno");
        QTest::addColumn<QString>("fechado");
        QTest::addColumn<QString>("status");
        QTest::newRow("open") << "" << "" << "" << "Documento aberto";
        QTest::newRow("cancelled and closed") << "1" << "" << "1" << "Documento anulado";
        QTest::newRow("cancelled sim") << " Sim " << "" << "" << "Documento anulado";
        QTest::newRow("internal before closed") << "0" << "TRUE" << "1" << "Documento interno/sistema";
        QTest::newRow("closed") << "false" << "não" << "true" << "Documento fechado";
    }

    void searchStatus()
    {
        QFETCH(QString, anulado);
        QFETCH(QString, interno);
        QFETCH(QString, fechado);
        QFETCH(QString, status);
        const Row row{{QStringLiteral("Anulado"), anulado},
                      {QStringLiteral("Interno"), interno},
                      {QStringLiteral("Fechado"), fechado}};
        QCOMPARE(documentSearchStatus(row), status);
    }

    // The table expects a row to print when its document is a number other than zero and its
    // system flag is not set. Spaces and capitals in the flag make no difference.
    void financeRowsPrint_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("prints");
        QTest::newRow("document") << "12" << "" << true;
        QTest::newRow("system in capitals") << "12" << " TRUE " << false;
        QTest::newRow("system 1") << "12" << "1" << false;
        // "sim" is no flag in the finance lists.
        QTest::newRow("system sim") << "12" << "sim" << true;
        QTest::newRow("document 0") << "0" << "" << false;
        QTest::newRow("document blank") << " " << "" << false;
        QTest::newRow("document not a number") << "FT 1" << "" << false;
    }

    void financeRowsPrint()
    {
        QFETCH(QString, document);
        QFETCH(QString, system);
        QFETCH(bool, prints);
        const Row row{{QStringLiteral("Documento"), document}, {QStringLiteral("Sistema"), system}};
        QCOMPARE(financeDocumentCanPrint(row), prints);
    }
};

QTEST_MAIN(TestFinanceRows)
#include "tst_finance_rows.moc"
