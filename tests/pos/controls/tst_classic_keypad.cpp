/*
 * Drives the classic keypad, its paging arithmetic and the choice of brand by server address
 * without opening a window. The keypad keeps one text per field and one active field: select()
 * chooses the field, press() edits it, and changed() reports what was accepted. The keypad tests
 * compare both the resulting text and the number of signals, so a refused key that still notifies
 * is caught. Pagination and brand are checked purely by value, from their inputs to their results.
 */
#include "pos/controls/classic/classic_brand.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_pagination.h"

#include "core/texts/pos_text.h"

#include <QSignalSpy>
#include <QTest>


class TestClassicKeypad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<ClassicField>("field");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("notifications");

        const QStringList nine{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // A quantity drops a lone leading zero when a digit follows, whereas a value keeps it, as
        // the next row shows. Both keys notify.
        QTest::newRow("quantity 0 then 5 replaces the zero") << ClassicField::quantity << QStringList{"0", "5"} << "5" << 2;
        QTest::newRow("value 0 then 5 keeps the zero") << ClassicField::value << QStringList{"0", "5"} << "05" << 2;
        // Only the nine accepted digits notify; the tenth is refused silently and leaves the text
        // as it was.
        QTest::newRow("nine characters refuse a digit") << ClassicField::quantity << nine + QStringList{"1"} << "123456789" << 9;
        // The limit of nine holds back digits only, so a comma may still become the tenth
        // character.
        QTest::newRow("nine characters take a comma") << ClassicField::quantity << nine + QStringList{","} << "123456789," << 10;
        QTest::newRow("nine characters take backspace") << ClassicField::quantity << nine + QStringList{"backspace"} << "12345678" << 10;
        // Five keys build "12,34"; the sixth would be a third decimal and is dropped without a
        // signal.
        QTest::newRow("two decimals refuse a third") << ClassicField::value << QStringList{"1", "2", ",", "3", "4", "5"} << "12,34" << 5;
        // One key adds two characters here, yet counts as one change.
        QTest::newRow("comma on empty discount") << ClassicField::discount << QStringList{","} << "0," << 1;
        QTest::newRow("comma on reference ignored") << ClassicField::reference << QStringList{"1", ","} << "1" << 1;
        QTest::newRow("second comma kept as typed") << ClassicField::value << QStringList{"1", ",", ","} << "1,," << 3;
        // Text with two commas is kept exactly as typed and not tidied into a number, so whoever
        // reads the field has to expect input that is no valid decimal.
        QTest::newRow("12,3,4 is not 12,34") << ClassicField::value << QStringList{"1", "2", ",", "3", ",", "4"} << "12,3,4" << 6;
        QTest::newRow("a second comma in a discount") << ClassicField::discount << QStringList{"5", ",", "5", ",", "5"} << "5,5,5" << 5;
        // The check looks at the number the key would produce: "10" followed by "1" would be 101,
        // so the key is refused and "10" stays.
        QTest::newRow("discount above 100 refused") << ClassicField::discount << QStringList{"1", "0", "1"} << "10" << 2;
        QTest::newRow("discount of 100 taken") << ClassicField::discount << QStringList{"1", "0", "0"} << "100" << 3;
        QTest::newRow("discount 99,99 taken") << ClassicField::discount << QStringList{"9", "9", ",", "9", "9"} << "99,99" << 5;
        // A key must be a single digit, a comma or one of the named commands. "12" is refused as a
        // whole, not split into two digits.
        QTest::newRow("letters, points and two digits ignored") << ClassicField::quantity << QStringList{"a", ".", "12", "", "*"} << "" << 0;
        QTest::newRow("C empties") << ClassicField::value << QStringList{"4", ",", "5", "C"} << "" << 4;
        QTest::newRow("backspace removes the last") << ClassicField::value << QStringList{"4", ",", "backspace"} << "4" << 3;
        QTest::newRow("reference takes digits") << ClassicField::reference << QStringList{"0", "7"} << "07" << 2;
    }

    void keys()
    {
        QFETCH(ClassicField, field);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QFETCH(int, notifications);

        ClassicKeypad keypad;
        keypad.select(field);
        // The spy is attached after select(), so it counts the key presses alone.
        QSignalSpy spy(&keypad, &ClassicKeypad::changed);
        for (const QString &key : keys) {
            keypad.press(key);
        }
        QCOMPARE(keypad.value(field), expected);
        QCOMPARE(spy.count(), notifications);
        // Keys touch the active field only.
        for (ClassicField other : {ClassicField::quantity, ClassicField::value, ClassicField::discount,
                                   ClassicField::reference}) {
            if (other != field) {
                QCOMPARE(keypad.value(other), QString());
            }
        }
    }

    void multiplicationEntersQuantityThenUnitValue()
    {
        ClassicKeypad keypad;
        keypad.select(ClassicField::discount);
        QSignalSpy spy(&keypad, &ClassicKeypad::changed);
        // With no quantity typed, multiplying fills in "1" and leads to the value. The next call
        // starts from the value and leads on to the discount. Two calls give two signals in all,
        // although the first also changes a text.
        QCOMPARE(keypad.multiplyTarget(), ClassicField::value);
        QCOMPARE(keypad.value(ClassicField::quantity), QStringLiteral("1"));
        QCOMPARE(keypad.multiplyTarget(), ClassicField::discount);
        QCOMPARE(spy.count(), 2);

        keypad.clear();
        keypad.select(ClassicField::quantity);
        keypad.press(QStringLiteral("3"));
        // The return value is not needed here: the call itself makes the value field active, so
        // the following keys land there and the quantity stays "3".
        keypad.multiplyTarget();
        for (const char *key : {"2", ",", "5"}) {
            keypad.press(QString::fromLatin1(key));
        }
        QCOMPARE(keypad.value(ClassicField::quantity), QStringLiteral("3"));
        QCOMPARE(keypad.value(ClassicField::value), QStringLiteral("2,5"));
    }

    void mesaZeroCycle_data()
    {
        QTest::addColumn<ClassicField>("from");
        QTest::addColumn<ClassicField>("to");
        QTest::newRow("quantity to value") << ClassicField::quantity << ClassicField::value;
        QTest::newRow("value to discount") << ClassicField::value << ClassicField::discount;
        QTest::newRow("discount to quantity") << ClassicField::discount << ClassicField::quantity;
        // The cycle runs quantity, value, discount and back to quantity. The reference is not part
        // of it and joins at the quantity.
        QTest::newRow("reference to quantity") << ClassicField::reference << ClassicField::quantity;
    }

    void mesaZeroCycle()
    {
        QFETCH(ClassicField, from);
        QFETCH(ClassicField, to);
        ClassicKeypad keypad;
        keypad.select(from);
        QSignalSpy spy(&keypad, &ClassicKeypad::changed);
        QCOMPARE(keypad.selectNextForMesaZero(), to);
        QCOMPARE(keypad.active(), to);
        // After this move previous() gives the new field too, not the one just left.
        QCOMPARE(keypad.previous(), to);
        QCOMPARE(spy.count(), 1);
    }

    void clearKeepsTheActiveField()
    {
        ClassicKeypad keypad;
        keypad.select(ClassicField::value);
        keypad.press(QStringLiteral("9"));
        keypad.setReference(QStringLiteral("ABC"));
        QSignalSpy spy(&keypad, &ClassicKeypad::changed);
        keypad.clear();
        // Two fields held text, but emptying them is reported once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(keypad.value(ClassicField::value), QString());
        QCOMPARE(keypad.value(ClassicField::reference), QString());
        QCOMPARE(keypad.active(), ClassicField::value);
    }

    void pagination_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("items"); // -1: nothing in the slot
        QTest::addColumn<QString>("previousLabel");
        QTest::addColumn<QString>("nextLabel");

        QTest::newRow("8 items in 10 slots fit one page")
            << 8 << 10 << 0 << 1 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, -1, -1} << "< Pág. 1" << "Pág. 1 >";
        // When the items outnumber the slots, slots 0 and 1 are set aside for the paging keys. Ten
        // slots then hold 8 items a page, and 20 items need 3 pages. From the first page the
        // previous key wraps round to page 3.
        QTest::newRow("20 items in 10 slots, first page")
            << 20 << 10 << 0 << 3 << 0 << QList<int>{-1, -1, 0, 1, 2, 3, 4, 5, 6, 7} << "< Pág. 3" << "Pág. 2 >";
        // Two full pages cover items 0 to 15, so the last begins at 16 and leaves four slots
        // empty.
        QTest::newRow("20 items in 10 slots, last page")
            << 20 << 10 << 2 << 3 << 2 << QList<int>{-1, -1, 16, 17, 18, 19, -1, -1, -1, -1} << "< Pág. 2" << "Pág. 1 >";
        // An index outside the range wraps in both directions: -1 becomes page 2 and, in the next
        // row, 4 becomes page 1, counted from zero.
        QTest::newRow("index -1 of 3 pages is the last")
            << 20 << 10 << -1 << 3 << 2 << QList<int>{-1, -1, 16, 17, 18, 19, -1, -1, -1, -1} << "< Pág. 2" << "Pág. 1 >";
        QTest::newRow("index 4 of 3 pages wraps to the second")
            << 20 << 10 << 4 << 3 << 1 << QList<int>{-1, -1, 8, 9, 10, 11, 12, 13, 14, 15} << "< Pág. 1" << "Pág. 3 >";
        QTest::newRow("no items: one empty page")
            << 0 << 10 << 0 << 1 << 0 << QList<int>(10, -1) << "< Pág. 1" << "Pág. 1 >";
        // This is the boundary: as many items as slots still fit, so no slot is given up and items
        // start at slot 0.
        QTest::newRow("exactly 10 items need no paging")
            << 10 << 10 << 0 << 1 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << "< Pág. 1" << "Pág. 1 >";
        // Of 25 slots two go to paging, so a page holds 23 items. The second page starts at item
        // 23 and shows 23, 24 and 25 in slots 2 to 4.
        QList<int> secondOf26(25, -1);
        secondOf26[2] = 23;
        secondOf26[3] = 24;
        secondOf26[4] = 25;
        QTest::newRow("26 articles, second page of 23") << 26 << 25 << 1 << 2 << 1 << secondOf26 << "< Pág. 1" << "Pág. 1 >";
    }

    void pagination()
    {
        QFETCH(int, total);
        QFETCH(int, slotCount);
        QFETCH(int, index);
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QList<int>, items);
        QFETCH(QString, previousLabel);
        QFETCH(QString, nextLabel);

        const ClassicPagination pagination{total, slotCount, index};
        QCOMPARE(pagination.pages(), pages);
        QCOMPARE(pagination.page(), page);
        QList<int> shown;
        for (int slot = 0; slot < slotCount; ++slot) {
            shown.append(pagination.item(slot).value_or(-1));
        }
        QCOMPARE(shown, items);
        // The expected labels are Portuguese, so the language is fixed here and does not depend on
        // the machine.
        const PosText portuguese = PosText::fromCode(QStringLiteral("pt-PT"));
        QCOMPARE(pagination.label(0, portuguese), previousLabel);
        QCOMPARE(pagination.label(1, portuguese), nextLabel);
    }

    void brand_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<ClassicBrand>("brand");
        QTest::newRow("corvalis in capitals") << "  HTTPS://POS.CORVALIS.PT/ws " << ClassicBrand::corvalis;
        // The address contains both words, so this row pins down which one takes precedence.
        QTest::newRow("both words: corvalis wins") << "https://velmo.corvalis.example" << ClassicBrand::corvalis;
        QTest::newRow("velmo is brisko") << "https://pos.Velmo.net/soap" << ClassicBrand::brisko;
        // An address with neither word, or an empty one, gets the default brand and is not an
        // error.
        QTest::newRow("neither word") << "https://127.0.0.1:8443/pos" << ClassicBrand::tolvane;
        QTest::newRow("empty") << "" << ClassicBrand::tolvane;
    }

    void brand()
    {
        QFETCH(QString, server);
        QFETCH(ClassicBrand, brand);
        QCOMPARE(classicBrandForServer(server), brand);
    }
};

QTEST_GUILESS_MAIN(TestClassicKeypad)
#include "tst_classic_keypad.moc"
