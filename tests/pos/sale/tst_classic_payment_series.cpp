/*
 * Drives the payment page against a fake back end and checks which document series it offers for a
 * document type, and when it refuses to close. The page tests build their own harness, prepare its
 * series replies before open(), because opening sends the first lookup, and then wait with the
 * QTRY macros, since replies arrive through the event loop. The lookupRows pair needs no page: it
 * passes reply texts straight to the parser and compares the rows.
 */
#include "core/texts/pos_locale_controller.h"
#include "pos/protocol/pos_jq_entity_service.h"

#include "await_task.h"
#include "fake_plugins.h"
#include "payment_screen_harness.h"
#include "pos_test_environment.h"

#include <QComboBox>
#include <QTest>


namespace {
const QString numberingMissing = QStringLiteral("Série/numeração deste documento não configurada no servidor.");

// A missing combo box gives an empty list too, so an empty result alone does not prove that the
// box exists.
QStringList comboItems(const PaymentHarness &h)
{
    QStringList out;
    auto *box = h.page->findChild<QComboBox *>(QStringLiteral("payment-series"));
    for (int i = 0; box && i < box->count(); ++i) {
        out.append(box->itemText(i));
    }
    return out;
}

// One JQ round trip of our own: every reply written before it has been read by then.
void roundTrip(const PaymentHarness &h)
{
    // The lookup asks for "GT", so a hold on "FS" does not block it. A failed QVERIFY here only
    // leaves this helper; the calling test runs on with the failure recorded.
    GlobalData session;
    session.apiUrl = h.backend.url().toString();
    const auto outcome = awaitTask(PosJqEntityService::readLookup(QStringLiteral("Lookup.DocumentSeries"), session,
                                                                  QStringLiteral("GT")));
    QVERIFY(outcome.ok());
}

// Each level escapes the whole text so far and puts it in a leaf, so the markup inside is plain
// text until that leaf is parsed as a document of its own. With levels 0 the text comes back
// unchanged; with 1, "<Empresa>" becomes "&lt;Empresa&gt;" inside Payload.
QString nested(const QString &inner, int levels)
{
    QString text = inner;
    for (int i = 0; i < levels; ++i) {
        text = QStringLiteral("<Wrap><Payload>") + QString::fromUtf8(FakeBackend::escape(text))
            + QStringLiteral("</Payload></Wrap>");
    }
    return text;
}
} // namespace

class TestClassicPaymentSeries : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // Set before each test because the snack text is compared word for word in Portuguese.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    void seriesOfTheTypeAreOffered()
    {
        PaymentHarness h;
        h.series->escaped = true;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        QCOMPARE(comboItems(h), (QStringList{"A", "B"}));
        const auto sent = h.backend.requestsFor(QStringLiteral("Lookup.DocumentSeries"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.constFirst().bodyText().contains(QStringLiteral("<Query>FS</Query>")));
    }

    void replyForAnEarlierTypeIsDropped()
    {
        PaymentHarness h;
        h.series->held.insert(QStringLiteral("FS"));
        h.open(h.args());
        // The "FS" request must be waiting at the back end before the type changes, or there would
        // be no late reply to drop.
        QTRY_COMPARE(h.backend.heldCount(), 1);
        h.click(QStringLiteral("payment-doctype-RC"));
        QTRY_COMPARE(comboItems(h), QStringList{"R"});
        QVERIFY(h.seriesSettled());

        h.backend.releaseHeld(FakeBackend::rows({{{"Serie", "A"}}, {{"Serie", "B"}}}, QStringLiteral("Table")));
        // That nothing happens cannot be waited for. Once this later exchange is over the late
        // "FS" reply has been read as well, so the checks below would see A and B if it had been
        // applied.
        roundTrip(h);
        QCOMPARE(comboItems(h), QStringList{"R"});
        QCOMPARE(h.state()->document().series(), QStringLiteral("R"));
        QVERIFY(h.seriesSettled());
    }

    void closingWhileLoadingIsRefused()
    {
        PaymentHarness h;
        h.series->held.insert(QStringLiteral("FS"));
        h.open(h.args());
        QTRY_COMPARE(h.backend.heldCount(), 1);
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_COMPARE(h.snack(), numberingMissing);
        QVERIFY(!h.watch->done);
        // Lets the held lookup finish before the harness is destroyed.
        h.backend.releaseHeld(FakeBackend::rows({{{"Serie", "A"}}}, QStringLiteral("Table")));
        QTRY_VERIFY(h.seriesSettled());
    }

    void seriesNotOffered_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("fault") << "fault";
        QTest::newRow("no rows") << "none";
        QTest::newRow("typed series not among those offered") << "other";
    }

    void seriesNotOffered()
    {
        QFETCH(QString, reply);
        PaymentHarness h;
        if (reply == u"fault") {
            h.series->failing.insert(QStringLiteral("FS"));
        } else if (reply == u"none") {
            h.series->byType.remove(QStringLiteral("FS"));
        }
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        if (reply == u"other") {
            // Typed only after the lookup has settled, because a loaded lookup sets the series
            // itself and could replace "Z".
            h.state()->document().setSeries(QStringLiteral("Z"));
        } else {
            QVERIFY(comboItems(h).isEmpty());
            QVERIFY(h.page->findChild<QLineEdit *>(QStringLiteral("payment-series-input"))->isVisible());
        }
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_COMPARE(h.snack(), numberingMissing);
        QVERIFY(!h.watch->done);
    }

    void deliveryNoteWithoutSeriesOffersA()
    {
        PaymentHarness h;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        h.click(QStringLiteral("payment-doctype-TL"));
        QTRY_VERIFY(h.seriesSettled());
        // "FS" offers A and B in this harness, so a lone A shows that the list was replaced when
        // the type changed.
        QCOMPARE(comboItems(h), QStringList{"A"});
        QVERIFY(!h.page->findChild<QAbstractButton *>(QStringLiteral("payment-key-1"))->isVisible());
    }

    void lookupRows_data()
    {
        // One row covers three rules: the prefix "a:" is dropped, " A1 " is trimmed to "A1", and
        // of the two Tipo children the later, "FR", is kept.
        const QString row = QStringLiteral("<Empresa><a:Serie> A1 </a:Serie><Tipo>FS</Tipo><Tipo>FR</Tipo></Empresa>");
        const Rows one{Row{{"Serie", "A1"}, {"Tipo", "FR"}}};
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain row, prefix dropped, later child wins") << QString(QStringLiteral("<R>") + row + "</R>")
                                                                     << one;
        QTest::newRow("row in escaped XML of a leaf") << nested(row, 1) << one;
        QTest::newRow("four documents deep") << nested(row, 4) << one;
        // Marks the depth limit: the row is still found under four layers of escaping, while a
        // fifth yields an empty list and no error.
        QTest::newRow("five documents deep gives nothing") << nested(row, 5) << Rows{};
        QTest::newRow("element without children is no row") << "<R><Table>text</Table></R>" << Rows{};
        QTest::newRow("malformed") << "<R><Table><Serie>A</Table>" << Rows{};
        QTest::newRow("blank") << "  " << Rows{};
    }

    void lookupRows()
    {
        QFETCH(QString, reply);
        QFETCH(Rows, rows);
        QCOMPARE(ClassicPaymentScreen::lookupRows(reply), rows);
    }
};

QTEST_MAIN(TestClassicPaymentSeries)
#include "tst_classic_payment_series.moc"
