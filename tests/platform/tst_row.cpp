/*
 * Pins down the ordered containers: Row, a string map that remembers insertion order, and the JSON
 * object written in the same manner. Row changes its lookup method with its size, so the same
 * sequence of replace, remove and re-insert runs on both sides of the limit, and a counter of key
 * comparisons shows that the cost stays linear.
 */
#include "platform/data/ordered_json.h"
#include "platform/data/row.h"

#include <QTest>

class TestRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsInsertionOrderAndFirstPositionOnReplace()
    {
        Row row;
        row.insert(QStringLiteral("Zeta"), QStringLiteral("1"));
        row.insert(QStringLiteral("Alpha"), QStringLiteral("2"));
        row.insert(QStringLiteral("Mid"), QStringLiteral("3"));
        // Replacing a value keeps the key where it was first inserted, so Zeta stays in front with
        // the value 4.
        row.insert(QStringLiteral("Zeta"), QStringLiteral("4"));
        QCOMPARE(row.keys(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")}));
        QCOMPARE(row.value(QStringLiteral("Zeta")), QStringLiteral("4"));
        // Removal gives up the position: the key inserted again goes to the end.
        row.remove(QStringLiteral("Alpha"));
        row.insert(QStringLiteral("Alpha"), QStringLiteral("5"));
        QCOMPARE(row.keys().last(), QStringLiteral("Alpha"));
    }

    void orderAndLookupsHoldAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("short") << 5;
        // 16 and 17 sit on either side of the switch. At 17 the removal below also takes the row
        // down to 16 and the re-insertion back up to 17.
        QTest::newRow("longest scanned") << 16;
        QTest::newRow("shortest indexed") << 17;
        QTest::newRow("long") << 300;
    }

    // Short rows are scanned and long ones indexed: both must answer alike, also after a
    // replace, a removal and a re-insertion.
    void orderAndLookupsHoldAtEverySize()
    {
        QFETCH(int, size);
        Row row;
        QStringList keys;
        for (int i = 0; i < size; ++i) {
            // Keys count down while values count up. For size 5 they are k5, k4, k3, k2, k1 with
            // values 0 to 4, so a row that sorted its keys would fail.
            keys.append(QStringLiteral("k%1").arg(size - i));
            row.insert(keys.last(), QString::number(i));
        }
        const QString middle = keys.at(size / 2);
        row.insert(middle, QStringLiteral("new"));
        QCOMPARE(row.keys(), keys);
        QCOMPARE(row.value(middle), QStringLiteral("new"));
        // Index 1 is never the replaced key, since size / 2 is at least 2 for these sizes.
        const QString removed = keys.takeAt(1);
        row.remove(removed);
        QVERIFY(!row.contains(removed));
        for (int i = 0; i < keys.size(); ++i) {
            // Taking out index 1 moves the later keys down by one, so their values are one above
            // their index. For size 5 the keys left are k5, k3, k2, k1 with values 0, "new", 3, 4.
            const QString expected = keys.at(i) == middle ? QStringLiteral("new") : QString::number(i == 0 ? 0 : i + 1);
            QCOMPARE(row.value(keys.at(i)), expected);
        }
        row.insert(removed, QStringLiteral("back"));
        keys.append(removed);
        QCOMPARE(row.keys(), keys);
        QCOMPARE(row.value(removed), QStringLiteral("back"));
        QCOMPARE(row.value(QStringLiteral("absent"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    }

    // One element with tens of thousands of distinct children once took half a minute: every
    // insert scanned every key before it. The work must grow with the row, not its square.
    void workGrowsWithTheRowNotItsSquare()
    {
        const int size = 60000;
        // The counter is shared by all rows and keeps running, so the test measures the
        // difference.
        const quint64 before = Row::keyComparisons();
        Row row;
        for (int i = 0; i < size; ++i) {
            row.insert(QStringLiteral("Campo_%1").arg(i), QStringLiteral("v"));
        }
        for (int i = 0; i < size; ++i) {
            QVERIFY(row.contains(QStringLiteral("Campo_%1").arg(i)));
        }
        // Covers 60000 inserts and 60000 lookups. The bound of 20 * 60000 = 1.2 million leaves ten
        // comparisons on average for each operation.
        const quint64 comparisons = Row::keyComparisons() - before;
        // A scan makes about size * size / 2 (1.8e9) comparisons; a few per key is linear.
        QVERIFY2(comparisons < quint64(20) * size, qPrintable(QString::number(comparisons)));
        QCOMPARE(row.size(), size);
    }

    void firstNonBlankSkipsBlankValues()
    {
        const Row row{{QStringLiteral("Nome"), QStringLiteral("  ")},
                      {QStringLiteral("Descricao"), QStringLiteral("Loja")}};
        QCOMPARE(row.firstNonBlank({QStringLiteral("Missing"), QStringLiteral("Nome"), QStringLiteral("Descricao")}),
                 QStringLiteral("Loja"));
        // When no candidate has a usable value the result is an empty string, not an error.
        QCOMPARE(row.firstNonBlank({QStringLiteral("Missing")}), QString());
    }

    void orderedJsonWritesKeysInInsertionOrder()
    {
        OrderedJson json;
        // The keys are not in alphabetical order, so an object that sorted them would put "a"
        // first and fail.
        json["user"] = "ana";
        json["password"] = "p\"w";
        json["a"] = 1;
        QCOMPARE(Json::dump(json), QStringLiteral("{\"user\":\"ana\",\"password\":\"p\\\"w\",\"a\":1}"));
        QVERIFY(!Json::parse(QStringLiteral("{not json")).has_value());
    }
};

QTEST_MAIN(TestRow)
#include "tst_row.moc"
