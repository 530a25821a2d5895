// The service module's home page: its arithmetic by width, the dashes, the ring and the
// dates of the latest activities.
#include "core/client/quenzor_session.h"
#include "platform/seams.h"
#include "repair/repairs/kivo_dashboard.h"
#include "repair/repairs/kivo_dashboard_layout.h"
#include "repair/repairs/kivo_dashboard_parts.h"

#include <QLabel>
#include <QTest>

namespace {
// The user name matters to the greeting test, which looks for "demo" in the greeting's text; the
// other values only have to be present.
QuenzorSession session()
{
    QuenzorSession s;
    s.sessionId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    s.company = QStringLiteral("x");
    s.user = QStringLiteral("demo");
    return s;
}

// A label that is not there yields a text holding its name, so a failed comparison says which
// label is missing and no null pointer is followed.
QString labelText(const QWidget *root, const QString &name)
{
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}
} // namespace

class TestKivoDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and data row, also after a failed one, so the fixed clock of
    // the activities test cannot reach another test.
    void cleanup() { Clock::setForTesting({}); }

    // The card width is written out as arithmetic: the width less two margins and the 22-pixel
    // gaps between the columns, divided by the columns. At 1200 that is 1200 - 2 * 34 - 3 * 22 =
    // 1066, and integer division by 4 gives 266. The rows at exactly 1100 and 650 pin the limits,
    // both of which belong to the narrower layout.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("greeting");
        QTest::newRow("wide") << 1200 << 4 << 34 << (1200 - 68 - 66) / 4 << true;
        QTest::newRow("at 1100") << 1100 << 2 << 22 << (1100 - 44 - 22) / 2 << true;
        QTest::newRow("middle") << 700 << 2 << 22 << (700 - 44 - 22) / 2 << true;
        QTest::newRow("at 650") << 650 << 1 << 16 << 650 - 32 << false;
        QTest::newRow("narrow") << 600 << 1 << 16 << 600 - 32 << false;
    }

    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, margin);
        QFETCH(int, card);
        QFETCH(bool, greeting);
        QCOMPARE(KivoDashboardLayout::cardColumns(width), columns);
        QCOMPARE(KivoDashboardLayout::sideMargin(width), margin);
        QCOMPARE(KivoDashboardLayout::cardWidth(width), card);
        QCOMPARE(KivoDashboardLayout::showsGreeting(width), greeting);
    }

    // Only the day before and the day itself are worded; any other day, the next one included, is
    // written in full. A missing time reads as midnight, and text that is no date passes through
    // unchanged.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("today with a space") << "2026-12-15 09:05:00" << "Hoje, 09:05";
        QTest::newRow("today with T") << "2026-12-15T09:05" << "Hoje, 09:05";
        QTest::newRow("yesterday evening") << "2026-12-14 21:40:12" << "Ontem, 21:40";
        QTest::newRow("today, no time") << "2026-12-15" << "Hoje, 00:00";
        QTest::newRow("two days ago") << "2026-12-13 08:00:00" << "13/12/2026, 08:00";
        QTest::newRow("tomorrow") << "2026-12-16 10:00:00" << "16/12/2026, 10:00";
        QTest::newRow("not a date") << "ontem à tarde" << "ontem à tarde";
        QTest::newRow("empty") << "" << "";
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The present moment is handed in, so these rows do not depend on the clock. With 15
        // December as today, 21:40 on the 14th is "Ontem" although it lies less than a day back:
        // the calendar day decides, not the hours.
        const QDateTime now(QDate(2026, 12, 15), QTime(18, 30));
        QCOMPARE(KivoDashboardLayout::dateText(text, now), shown);
    }

    void absentKeysShowDashesAndAnEmptyRing()
    {
        // The one indicator row has the key Clientes with no value and lacks the others, which
        // sets an empty value apart from an absent one.
        KivoDashboard dashboard(session());
        dashboard.setData(KivoDashboardData{Row{{QStringLiteral("Clientes"), QString()}}, {}, false, std::nullopt});
        // Present but empty stays empty; absent reads as a dash.
        QCOMPARE(labelText(&dashboard, QStringLiteral("kivoKpi_Clientes")), QString());
        QCOMPARE(labelText(&dashboard, QStringLiteral("kivoKpi_Ordens")), QStringLiteral("—"));
        QCOMPARE(labelText(&dashboard, QStringLiteral("kivoKpiMonth_Ordens")), QStringLiteral("↑ — este mês"));
        QCOMPARE(labelText(&dashboard, QStringLiteral("kivoSummary_TaxaConclusao")), QStringLiteral("—%"));
        const auto *ring = dashboard.findChild<KivoCompletionRing *>(QStringLiteral("kivoRing"));
        QCOMPARE(ring->fill(), 0.0);
        QCOMPARE(ring->centre(), QStringLiteral("—%"));
        QVERIFY(dashboard.findChild<QLabel *>(QStringLiteral("kivoNoActivities")));
    }

    // The fill is the rate divided by 100 and held at 1.0, so "75.5" fills 0.755 and "130" fills
    // the ring once. Text that does not read as a number with a decimal point fills nothing.
    void ringReadsADecimalPointOnly_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<double>("fill");
        QTest::newRow("point") << "75.5" << 0.755;
        QTest::newRow("comma") << "75,5" << 0.0;
        QTest::newRow("words") << "muito" << 0.0;
        QTest::newRow("above all") << "130" << 1.0;
    }

    void ringReadsADecimalPointOnly()
    {
        QFETCH(QString, rate);
        QFETCH(double, fill);
        KivoDashboard dashboard(session());
        dashboard.setData(KivoDashboardData{Row{{QStringLiteral("TaxaConclusao"), rate}}, {}, false, std::nullopt});
        const auto *ring = dashboard.findChild<KivoCompletionRing *>(QStringLiteral("kivoRing"));
        // An absolute tolerance also suits the rows that expect 0.0, where a relative comparison
        // leaves no room for rounding.
        QVERIFY(qAbs(ring->fill() - fill) < 1e-9);
        // The centre repeats the text as received, even where the ring could not read it: "75,5"
        // shows as "75,5%" over an empty ring.
        QCOMPARE(ring->centre(), rate + QLatin1Char('%'));
    }

    void greetingFollowsTheWidth()
    {
        KivoDashboard dashboard(session());
        // 600 lies below the 650 limit and 700 above it, so the second resize has to bring the
        // greeting back. The window must be shown first, since isVisible() is false for a child of
        // a window that is not.
        dashboard.resize(600, 700);
        dashboard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
        auto *greeting = dashboard.findChild<QWidget *>(QStringLiteral("kivoGreeting"));
        QVERIFY(greeting->isHidden());
        dashboard.resize(700, 700);
        QTRY_VERIFY(greeting->isVisible());
        QVERIFY(greeting->findChild<QLabel *>()->text().contains(QStringLiteral("demo")));
    }

    void activitiesReadTheClockAndHideTheEmptyTextWhileLoading()
    {
        // The clock counts in microseconds, hence the milliseconds times 1000.
        Clock::setForTesting([] { return QDateTime(QDate(2026, 12, 15), QTime(18, 0)).toMSecsSinceEpoch() * 1000; });
        KivoDashboard dashboard(session());
        // The second activity has a type and nothing else, and its type differs from the first
        // only in the capital letter.
        const Rows activities{Row{{QStringLiteral("Tipo"), QStringLiteral("ordem")},
                                  {QStringLiteral("Referencia"), QStringLiteral("1012")},
                                  {QStringLiteral("Descricao"), QStringLiteral("Diogo — Portátil")},
                                  {QStringLiteral("DataEvento"), QStringLiteral("2026-12-15 09:05:00")}},
                              Row{{QStringLiteral("Tipo"), QStringLiteral("Ordem")}}};
        dashboard.setData(KivoDashboardData{{}, activities, false, std::nullopt});
        // Both lines have a date label, the one without DataEvento too.
        const QList<QLabel *> dates = dashboard.findChildren<QLabel *>(QStringLiteral("kivoActivityDate"));
        QCOMPARE(dates.size(), 2);
        QCOMPARE(dates.first()->text(), QStringLiteral("Hoje, 09:05"));
        const QList<QWidget *> lines = dashboard.findChildren<QWidget *>(QStringLiteral("kivoActivity"));
        QStringList texts;
        for (const QWidget *line : lines) {
            for (const QLabel *label : line->findChildren<QLabel *>()) {
                texts.append(label->text());
            }
        }
        QVERIFY(texts.contains(QStringLiteral("Ordem #1012 — Diogo — Portátil")));
        QVERIFY(texts.contains(QStringLiteral("Artigo # — "))); // "Ordem" is not "ordem"

        // Each setData replaces what the one before it showed: the empty text must be gone while
        // loading, and back once loading is off, even beside an error.
        dashboard.setData(KivoDashboardData{{}, {}, true, std::nullopt});
        QVERIFY(!dashboard.findChild<QLabel *>(QStringLiteral("kivoNoActivities")));
        dashboard.setData(KivoDashboardData{{}, {}, false, QStringLiteral("Falhou.")});
        QVERIFY(dashboard.findChild<QLabel *>(QStringLiteral("kivoNoActivities")));
        QCOMPARE(labelText(&dashboard, QStringLiteral("kivoDashboardError")), QStringLiteral("Falhou."));
    }
};

QTEST_MAIN(TestKivoDashboard)
#include "tst_kivo_dashboard.moc"
