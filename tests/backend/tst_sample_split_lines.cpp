// A ticket line closed in parts: each part is charged what the point of sale asked for it, the
// last one what is left, so the parts' documents add up to the line as it was listed.
#include "pos/models/global_data.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/sale/classic_ticket_reader.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {
struct SplitCase
{
    int quantity = 1;
    QString unit;        // price sent with the line
    QString ownPercent;  // the line's own discount
    double general = 0;  // the ticket's general discount, in percent
    QList<double> parts; // quantities closed one after the other; the last closes the line
    QList<qint64> charged; // what each part is charged, in cents
};
} // namespace

class TestSampleSplitLines : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<FakeBackend> m_backend;

    Rows read(QCoro::Task<std::optional<QString>> task)
    {
        const auto reply = awaitTask(std::move(task));
        return reply.ok() && *reply.value ? ClassicPosRepository::rows(**reply.value) : Rows();
    }

    // The table's one line as the sale workspace reads it; none when the table has no line.
    std::optional<LinhaPos> onlyLine(const GlobalData &data, const QString &table)
    {
        QList<LinhaPos> out;
        for (const Row &row : read(PosService::getMesaLinhas(data, table))) {
            if (!row.value(QStringLiteral("Referencia")).isEmpty()) {
                out.append(ClassicTicketReader::lineOf(row));
            }
        }
        return out.size() == 1 ? std::optional<LinhaPos>(out.first()) : std::nullopt;
    }

    QString openTicket(const GlobalData &data, const QString &table)
    {
        const std::optional<Row> row = ClassicPosRepository::openTicket(
            read(PosService::getMesaTalao(data, table, false)), table, QStringLiteral("FS"));
        return row ? row->value(QStringLiteral("Talao")) : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
    }
    void cleanup() { m_backend.reset(); }

    void partsAddUpToTheLine_data()
    {
        QTest::addColumn<SplitCase>("split");
        // 2 × 1,13 under 10 % is 2,03; each unit alone would be 1,02.
        QTest::newRow("2 x 1,13 under 10 %, one and one") << SplitCase{2, "1.13", "0", 10, {1, 1}, {102, 101}};
        QTest::newRow("3 x 1,13 under 10 %, one at a time") << SplitCase{3, "1.13", "0", 10, {1, 1, 1}, {102, 102, 101}};
        QTest::newRow("3 x 1,13 under 10 %, two then one") << SplitCase{3, "1.13", "0", 10, {2, 1}, {203, 102}};
        // 4 × 1,37 at 15 % is 4,66, one unit 1,16: the rest (3,50) is no longer what three units
        // alone would be (3,49), so a part of it is its share.
        QTest::newRow("4 x 1,37 at 15 %, one at a time") << SplitCase{4, "1.37", "15", 0, {1, 1, 1, 1}, {116, 117, 116, 117}};
        QTest::newRow("1 x 1,13 under 10 %, in halves") << SplitCase{1, "1.13", "0", 10, {0.5, 0.5}, {51, 51}};
        QTest::newRow("2 x 0,80, no discount, one and one") << SplitCase{2, "0.80", "0", 0, {1, 1}, {80, 80}};
    }
    void partsAddUpToTheLine()
    {
        QFETCH(SplitCase, split);
        const GlobalData data = signInToSample(&m_client, m_backend->url());
        const QString table = QStringLiteral("31");
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"),
                                                              split.quantity, QStringLiteral("CAF001"),
                                                              QStringLiteral("1.0"), split.unit, split.ownPercent));
        ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        const QString ticket = openTicket(data, table);
        if (split.general > 0) {
            QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                     table, ticket, QStringLiteral("FS"), QString(), QString(),
                                                     split.general, 0))
                        .ok());
        }
        const std::optional<LinhaPos> listed = onlyLine(data, table);
        QVERIFY(listed);
        qint64 left = PosNumbers::moneyCents(listed->valorLinhaTotal);
        qint64 sum = 0;
        for (qsizetype i = 0; i < split.parts.size(); ++i) {
            const std::optional<LinhaPos> line = onlyLine(data, table);
            QVERIFY(line);
            // What stays of the line is what it was listed at less the parts taken.
            QCOMPARE(PosNumbers::moneyCents(line->valorLinhaTotal), left);
            const PosPartialCloseLine part = PosPartialCloseLine::fromLinha(*line, split.parts.at(i));
            const qint64 asked = part.chosenCents();
            QCOMPARE(asked, split.charged.at(i));
            const auto ack = awaitTask(PosService::partialClosePOS(
                PosNumbers::pointCents(asked), QStringLiteral("split-%1").arg(i), QString(), data, QStringLiteral("FS"),
                QString(), {part}, table, QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
                QStringLiteral("A"), ticket));
            QVERIFY2(ack.ok() && ack.value->has_value(), ack.what().c_str());
            const QString issued = ack.value->value().issuedTicket;
            // As the sale workspace does once the part's document is read: the next part is a
            // close of its own.
            QVERIFY(awaitTask(PosCloseAttemptStore().confirm(data, ticket)).ok());
            // The document, and the line it lists, say what the page asked.
            const PosFiscalData fiscal = PosFiscalParser::parse(
                awaitTask(PosService::getTalaoCompleto(data, issued, QStringLiteral("2.0"))).value->value_or(QString()));
            QCOMPARE(PosNumbers::moneyCents(fiscal.total.value_or(QString())), asked);
            QStringList issuedLines;
            for (const Row &row : read(PosService::getTalaoCompleto(data, issued))) {
                if (!row.value(QStringLiteral("Referencia")).isEmpty()) {
                    issuedLines.append(row.value(QStringLiteral("Valor_Linha_Total")));
                }
            }
            QCOMPARE(issuedLines, QStringList{PosNumbers::pointCents(asked)});
            sum += asked;
            left -= asked;
        }
        QVERIFY(!onlyLine(data, table));
        QCOMPARE(sum, PosNumbers::moneyCents(listed->valorLinhaTotal));
    }
};

QTEST_MAIN(TestSampleSplitLines)
#include "tst_sample_split_lines.moc"
