// The open debts of the sample back end: the customers' documents and instalments, their
// class marks, the statement descriptor and the prepared receipt selection.
#include "sample_office_client.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using DebtFieldList = SampleFieldList;

// The debt actions take no query: their fields say what they want.
QList<SoapNode> debtRows(SampleOfficeClient &office, const QString &action, const DebtFieldList &fields = {})
{
    return office.rows(action, {}, fields);
}

// Searches the 90 days up to today: on 2024-04-01 the period starts on 2024-01-02. The order of
// the pairs matters, because the statement test reads Data_Inicio back as element 4. The kind is
// "documentos" for whole documents or "duplicatas" for instalments.
DebtFieldList debtSearch(const QString &entity, const QString &kind)
{
    // Read once, so both ends of the period come from the same day even if midnight passes
    // meanwhile.
    const QDate today = QDate::currentDate();
    return {{QStringLiteral("Entidade"), entity},
            {QStringLiteral("Morada"), QStringLiteral("%")},
            {QStringLiteral("Moeda"), QStringLiteral("EUR")},
            {QStringLiteral("Ver"), kind},
            {QStringLiteral("Data_Inicio"), today.addDays(-90).toString(Qt::ISODate)},
            {QStringLiteral("Data_Fim"), today.toString(Qt::ISODate)}};
}

// Prepares one row for C0004 by document. Selections must stay the third pair, since the
// doubled-debt case replaces element 2. The values go into the XML attributes unescaped, so
// callers pass plain numbers or simple words.
DebtFieldList debtPrepare(const QString &document, const QString &sequence, const QString &amount)
{
    return {{QStringLiteral("Entidade"), QStringLiteral("C0004")},
            {QStringLiteral("Ver"), QStringLiteral("documentos")},
            {QStringLiteral("Selections"), QStringLiteral("<rows><row Documento=\"%1\" Sequencia=\"%2\" Valor=\"%3\" "
                                                          "Data=\"2024-01-01\"/></rows>")
                                               .arg(document, sequence, amount)}};
}

// Gives the first row whose field equals the value, or null when there is none. The pointer leads
// into the caller's list, so it is good only while that list lives and is not reassigned; a
// temporary list must not be passed if the result is kept.
const SoapNode *debtRowOf(const QList<SoapNode> &rows, const QString &field, const QString &value)
{
    for (const SoapNode &row : rows) {
        if (row.field(field) == value) {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

// The tests share one client and one database, and QtTest runs them in the order they are
// declared, so what one writes the next ones see. The first needs classes A to D and both
// instalments of C0002. The class test later turns an A invoice of C0004 into C, and the receipt
// test settles an instalment of C0002, so it stands last.
class TestSampleDebtReceipts : public QObject
{
    Q_OBJECT

private:
    // Declared before the client on purpose: members are destroyed in reverse order, so the client
    // goes first and the directory holding its database is removed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<SampleOfficeClient> m_office;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps QtTest from running the tests, so none of them meets a
        // null m_office.
        QVERIFY(m_dir.isValid());
        m_office = std::make_unique<SampleOfficeClient>(m_dir.filePath(QStringLiteral("office.db")));
    }

    void eachSampleCustomerOwesEveryKindOfDebtInTheLastNinetyDays_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::newRow("Bruno Costa") << "C0002";
        QTest::newRow("Hotel Mar Azul") << "C0004";
    }

    // Asks twice for the same customer: by document, where flags collected over the rows must each
    // be raised at least once, and by instalment, where exactly two rows must come back.
    void eachSampleCustomerOwesEveryKindOfDebtInTheLastNinetyDays()
    {
        QFETCH(QString, entity);
        const QList<SoapNode> rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Query"),
                                                    debtSearch(entity, QStringLiteral("documentos")));
        // The office's own open credit notes of the period owe too.
        QVERIFY2(rows.size() >= 6 && rows.size() <= 9, qPrintable(QString::number(rows.size())));
        QSet<QString> classes;
        bool negative = false;
        bool system = false;
        bool overdue = false;
        bool later = false;
        // Kept as ISO text because such dates sort as text in calendar order: "2024-02-09" is less
        // than "2024-02-10". A debt due today counts neither as overdue nor as later.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (const SoapNode &row : rows) {
            QVERIFY(row.field(QStringLiteral("Documento")).toLongLong() > 0);
            // A refusal comes back as a row too, with Erro filled in, so counting rows alone would
            // not tell a debt from an error.
            QVERIFY(row.field(QStringLiteral("Erro")).isEmpty());
            classes.insert(row.field(QStringLiteral("Classe")));
            // A credit is listed as a negative debt, and its sign is read straight from the text.
            negative |= row.field(QStringLiteral("Valor_Divida")).startsWith(QLatin1Char('-'));
            system |= row.field(QStringLiteral("Sistema")) == u"1";
            overdue |= row.field(QStringLiteral("Data_Vencimento")) < today;
            later |= row.field(QStringLiteral("Data_Vencimento")) > today;
        }
        QVERIFY(negative && system && overdue && later);
        // The marks are plain C strings because QVERIFY2 takes one as its message; a failure then
        // names the missing class.
        for (const char *mark : {"A", "B", "C", "D"}) {
            QVERIFY2(classes.contains(QString::fromLatin1(mark)), mark);
        }

        const QList<SoapNode> instalments = debtRows(*m_office, QStringLiteral("DebtReceipt.Query"),
                                                           debtSearch(entity, QStringLiteral("duplicatas")));
        QCOMPARE(instalments.size(), 2);
        // Both instalments must belong to one document. The positions matter as well: the overdue
        // one comes first and the one still to fall due second.
        QCOMPARE(instalments.at(0).field(QStringLiteral("Documento")), instalments.at(1).field(QStringLiteral("Documento")));
        QVERIFY(instalments.at(0).field(QStringLiteral("Data_Vencimento")) < today);
        QVERIFY(instalments.at(1).field(QStringLiteral("Data_Vencimento")) > today);
        QVERIFY(!instalments.at(0).field(QStringLiteral("Data_Protesto")).isEmpty());
    }

    // The customer picker of "Dívida / Recibo" offers customers only: a supplier owes no receipt.
    void theCustomerPickerLeavesTheSuppliersOut()
    {
        const QList<SoapNode> rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Entity.Query"), {});
        QVERIFY(debtRowOf(rows, QStringLiteral("Entidade"), QStringLiteral("C0002")));
        QVERIFY(debtRowOf(rows, QStringLiteral("Entidade"), QStringLiteral("C0004")));
        // The kind of entity is read from the JSON record, and group_concat brings all the
        // supplier codes back in the single value that scalar() gives.
        const QString suppliers = m_office->scalar(QStringLiteral(
            "SELECT group_concat(code) FROM entities WHERE company = 'x' AND json_extract(record, '$.Tipo_Entidade') = 'S'"));
        // Without this check an empty result would let the loop below pass: splitting an empty
        // text gives one empty code, which matches no customer.
        QVERIFY(suppliers.contains(QStringLiteral("F0002")));
        for (const QString &supplier : suppliers.split(QLatin1Char(','))) {
            QVERIFY2(!debtRowOf(rows, QStringLiteral("Entidade"), supplier), qPrintable(supplier));
        }
        QVERIFY(!debtRowOf(rows, QStringLiteral("Entidade"), QStringLiteral("0")));
    }

    // Follows one class change through its reply and a new query, then tries the same action on a
    // row marked Sistema, which must be refused.
    void aSavedClassIsEchoedAndReadBackAndASystemDocumentKeepsItsOwn()
    {
        const DebtFieldList search = debtSearch(QStringLiteral("C0004"), QStringLiteral("documentos"));
        QList<SoapNode> rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Query"), search);
        const SoapNode *invoice = debtRowOf(rows, QStringLiteral("Classe"), QStringLiteral("A"));
        QVERIFY(invoice);
        // The number is copied out because rows is assigned again below, after which the invoice
        // pointer no longer leads to a valid row.
        const QString document = invoice->field(QStringLiteral("Documento"));
        const QList<SoapNode> saved =
            debtRows(*m_office, QStringLiteral("DebtReceipt.Class.Save"),
                           {{QStringLiteral("Documento"), document}, {QStringLiteral("Sequencia"), QStringLiteral("0")},
                            {QStringLiteral("Classe"), QStringLiteral("C")}, {QStringLiteral("Ver"), QStringLiteral("documentos")}});
        QCOMPARE(saved.value(0).field(QStringLiteral("Classe")), QStringLiteral("C"));
        rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Query"), search);
        QCOMPARE(debtRowOf(rows, QStringLiteral("Documento"), document)->field(QStringLiteral("Classe")), QStringLiteral("C"));

        const SoapNode *system = debtRowOf(rows, QStringLiteral("Sistema"), QStringLiteral("1"));
        QVERIFY(system);
        const QList<SoapNode> refused =
            debtRows(*m_office, QStringLiteral("DebtReceipt.Class.Save"),
                           {{QStringLiteral("Documento"), system->field(QStringLiteral("Documento"))},
                            {QStringLiteral("Classe"), QStringLiteral("A")}});
        QCOMPARE(refused.value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
    }

    // FULL, MORE and TWICE are not amounts but words the test replaces, since the debt is known
    // only after the query; the other values are sent as they stand. As 10.00 is accepted, 1.00
    // would fit too, so "1,00" can fail only for its comma.
    void thePreparationAcceptsOnlyAmountsWithinTheDebt_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("part") << "10.00" << true;
        QTest::newRow("all") << "FULL" << true;
        QTest::newRow("one cent more") << "MORE" << false;
        QTest::newRow("other sign") << "-1.00" << false;
        QTest::newRow("not decimal") << "1,00" << false;
        QTest::newRow("the same debt twice") << "TWICE" << false;
    }

    // The reply must say exactly one thing: Success is "1" when accepted and Erro is "1" when not,
    // so both fields are compared. The test only prepares and creates no receipt, so each data row
    // finds the same debt.
    void thePreparationAcceptsOnlyAmountsWithinTheDebt()
    {
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        const QList<SoapNode> rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Query"),
                                                    debtSearch(QStringLiteral("C0004"), QStringLiteral("documentos")));
        // Class B is used because the class test before this one changes an invoice of class A.
        const SoapNode *invoice = debtRowOf(rows, QStringLiteral("Classe"), QStringLiteral("B"));
        QVERIFY(invoice);
        const QString debt = invoice->field(QStringLiteral("Valor_Divida"));
        if (amount == u"FULL") {
            amount = debt;
        } else if (amount == u"MORE") {
            // Rounded, not cut off, because the product may fall just below the whole number: 1.15
            // times 100 is 114.99999999999999 as a double. A debt of 123.45 becomes 12345 cents,
            // plus one is 12346, sent as 123.46.
            const qint64 cents = qRound64(debt.toDouble() * 100) + 1;
            // The cents are padded to two digits: 1205 gives 12.05, where an unpadded remainder
            // would give 12.5.
            amount = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        }
        // Sequence 0 goes with a whole document; instalments are selected by 1 and 2. In the
        // doubled case the word itself lands in the row here, and the list is rebuilt below.
        DebtFieldList fields = debtPrepare(invoice->field(QStringLiteral("Documento")), QStringLiteral("0"), amount);
        if (amount == u"TWICE") {
            // Each row within the debt, both together twice the debt.
            const QString row = QStringLiteral("<row Documento=\"%1\" Sequencia=\"0\" Valor=\"%2\"/>")
                                    .arg(invoice->field(QStringLiteral("Documento")), debt);
            // The empty arguments matter only for Selections, which the next step replaces; the
            // entity and the view are kept.
            fields = debtPrepare({}, {}, {});
            fields[2].second = QStringLiteral("<rows>%1%1</rows>").arg(row);
        }
        const QList<SoapNode> reply = debtRows(*m_office, QStringLiteral("DebtReceipt.Prepare"), fields);
        QCOMPARE(reply.value(0).field(QStringLiteral("Success")) == u"1", accepted);
        QCOMPARE(reply.value(0).field(QStringLiteral("Erro")) == u"1", !accepted);
    }

    void theStatementDescriptorNamesThePrintServerAndThePeriod()
    {
        DebtFieldList fields = debtSearch(QStringLiteral("C0004"), QStringLiteral("documentos"));
        const QList<SoapNode> rows = debtRows(*m_office, QStringLiteral("DebtReceipt.Print.Query"), fields);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).field(QStringLiteral("Entidade")), QStringLiteral("C0004"));
        // Compared with the date that was sent, not one worked out again, so a change of day
        // during the test cannot break it.
        QCOMPARE(rows.at(0).field(QStringLiteral("Data_Inicio")), fields.at(4).second);
        QVERIFY(!rows.at(0).field(QStringLiteral("Sessao")).isEmpty());
    }

    // Bruno Costa pays his overdue instalment: payments are checked against what was recorded
    // before them and the rest, a receipt needs them to cover the total, and once made it
    // settles the instalment and its document and lists among his receipts.
    void aReceiptSettlesThePreparedDebtOnceItsPaymentsCoverIt()
    {
        const QString entity = QStringLiteral("C0002");
        const QList<SoapNode> instalments =
            debtRows(*m_office, QStringLiteral("DebtReceipt.Query"), debtSearch(entity, QStringLiteral("duplicatas")));
        QCOMPARE(instalments.size(), 2);
        const QString document = instalments.at(0).field(QStringLiteral("Documento"));
        const QString due = instalments.at(0).field(QStringLiteral("Valor_Divida"));
        // Amounts travel as decimal text but are added and subtracted here in whole cents, so one
        // cent more or less is exact.
        const qint64 dueCents = qRound64(due.toDouble() * 100);
        // Queries again at each call, so it gives the debt of that moment. A document no longer
        // listed counts as 0, which keeps the subtraction at the end valid even if the receipt
        // settles it completely.
        const auto documentDebt = [&] {
            const QList<SoapNode> open =
                debtRows(*m_office, QStringLiteral("DebtReceipt.Query"), debtSearch(entity, QStringLiteral("documentos")));
            const SoapNode *row = debtRowOf(open, QStringLiteral("Documento"), document);
            return row ? qRound64(row->field(QStringLiteral("Valor_Divida")).toDouble() * 100) : qint64(0);
        };
        const qint64 documentBefore = documentDebt();
        // Takes instalment 1 for its full debt. The same fields are sent twice below, to show what
        // a second preparation does to the payments.
        const DebtFieldList prepare{{QStringLiteral("Entidade"), entity},
                                    {QStringLiteral("Ver"), QStringLiteral("duplicatas")},
                                    {QStringLiteral("Selections"),
                                     QStringLiteral("<rows><row Documento=\"%1\" Sequencia=\"1\" Valor=\"%2\" Data=\"\"/></rows>")
                                         .arg(document, due)}};
        // Pago_Esperado is the sum the caller believes already paid. The office compares it with
        // what it holds, and a difference means the caller has not seen the latest payments.
        const auto pay = [&](const QString &amount, const QString &paidBefore) {
            return debtRows(*m_office, QStringLiteral("DebtReceipt.Payment.Add"),
                            {{QStringLiteral("Tipo_Pagamento"), QStringLiteral("TB")}, {QStringLiteral("Conta"), QStringLiteral("BCO1")},
                             {QStringLiteral("Data_Pagamento"), QDate::currentDate().toString(Qt::ISODate)},
                             {QStringLiteral("Valor"), amount}, {QStringLiteral("Pago_Esperado"), paidBefore}})
                .value(0);
        };
        // The same fields ask for the creation and for the list of created receipts, so both speak
        // of the same customer, type and series.
        const DebtFieldList receipt{{QStringLiteral("Entidade"), entity},
                                    {QStringLiteral("Moeda"), QStringLiteral("EUR")},
                                    {QStringLiteral("Ver"), QStringLiteral("duplicatas")},
                                    {QStringLiteral("Tipo_Documento"), QStringLiteral("RC")},
                                    {QStringLiteral("Serie"), QStringLiteral("A")},
                                    {QStringLiteral("Data_Documento"), QDate::currentDate().toString(Qt::ISODate)}};

        // A new preparation starts without the payments of the one before.
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Prepare"), prepare).value(0).field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        QCOMPARE(pay(QStringLiteral("1.00"), QStringLiteral("0.00")).field(QStringLiteral("Success")), QStringLiteral("1"));
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Payment.Query")).size(), 1);
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Prepare"), prepare).value(0).field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Payment.Query")).size(), 0);

        // With 738.00 due this is 73801 cents, sent as 738.01. Nothing is paid yet and 0.00 is
        // expected, so only the amount can be at fault.
        const QString oneCentMore = QStringLiteral("%1.%2").arg((dueCents + 1) / 100).arg((dueCents + 1) % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(pay(oneCentMore, QStringLiteral("0.00")).field(QStringLiteral("Erro")), QStringLiteral("1"));
        // The amount fits the debt, so the refusal comes from expecting 5.00 when nothing is paid.
        QCOMPARE(pay(QStringLiteral("1.00"), QStringLiteral("5.00")).field(QStringLiteral("Erro")), QStringLiteral("1"));
        QCOMPARE(pay(QStringLiteral("1.00"), QStringLiteral("0.00")).field(QStringLiteral("Success")), QStringLiteral("1"));
        // The same payment sent again without seeing the first is refused.
        QCOMPARE(pay(QStringLiteral("1.00"), QStringLiteral("0.00")).field(QStringLiteral("Erro")), QStringLiteral("1"));
        // Only 1.00 is recorded at this point, so the payments do not cover the total and no
        // receipt may be made.
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Create"), receipt).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("1"));
        // What is left after the 1.00: with 738.00 due, 73800 less 100 is 73700 cents, sent as
        // 737.00.
        const QString rest = QStringLiteral("%1.%2").arg((dueCents - 100) / 100).arg((dueCents - 100) % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(pay(rest, QStringLiteral("1.00")).field(QStringLiteral("Success")), QStringLiteral("1"));
        const QList<SoapNode> payments = debtRows(*m_office, QStringLiteral("DebtReceipt.Payment.Query"));
        // Two rows, so none of the refused payments left anything behind. The rest is the second
        // row, which shows they are listed in the order recorded.
        QCOMPARE(payments.size(), 2);
        QCOMPARE(payments.at(1).field(QStringLiteral("Valor")), rest);
        QCOMPARE(payments.at(1).field(QStringLiteral("Descricao")), QStringLiteral("Transferência bancária"));

        const QList<SoapNode> before = debtRows(*m_office, QStringLiteral("DebtReceipt.Created.Query"), receipt);
        QCOMPARE(before.value(0).field(QStringLiteral("Confirmed")), QStringLiteral("1"));
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Create"), receipt).value(0).field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        const QList<SoapNode> after = debtRows(*m_office, QStringLiteral("DebtReceipt.Created.Query"), receipt);
        // A customer without receipts gets one row with an empty Documento instead of an empty
        // list. The first receipt replaces that row, so the size stays 1; with two receipts
        // listed, the size goes from 2 to 3.
        QCOMPARE(after.size(), before.size() + (before.value(0).field(QStringLiteral("Documento")).isEmpty() ? 0 : 1));
        // The new receipt is expected at the end of the list, with the full instalment as its
        // total.
        QCOMPARE(after.constLast().field(QStringLiteral("Valor_Total")), due);
        QVERIFY(after.constLast().field(QStringLiteral("Documento")).toLongLong() > 0);

        const QList<SoapNode> left =
            debtRows(*m_office, QStringLiteral("DebtReceipt.Query"), debtSearch(entity, QStringLiteral("duplicatas")));
        // Only the second instalment may remain, and the document's own debt must have dropped by
        // exactly the first one.
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.at(0).field(QStringLiteral("Sequencia")), QStringLiteral("2"));
        QCOMPARE(documentDebt(), documentBefore - dueCents);
        // The preparation is used up: a second creation has nothing to make.
        QCOMPARE(debtRows(*m_office, QStringLiteral("DebtReceipt.Create"), receipt).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(TestSampleDebtReceipts)
#include "tst_sample_debt_receipts.moc"
