// A field's sentence keeps its room: the button under the field stays where the user clicked.
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
const QString longSentence = QStringLiteral(
    "Escreva um número com até 4 casas decimais, por exemplo 12,50, sem pontos a separar os milhares.");

// Layouts answer a changed child with a posted LayoutRequest, so sizes stay stale until it is
// delivered. Those events are sent first, then the rest of the queue runs. A geometry read before
// this call could still be the old one.
void sentenceSettle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}
} // namespace

class TestFieldSentenceLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSentenceMovesNothingBelow_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("reservedFirst");
        // The layout name picks the branch in the test, and "row of fields" matches none of the
        // three compared names, so it takes the last branch. All four rows here reserve the line
        // first.
        for (const char *layout : {"column", "form", "grid", "row of fields"}) {
            QTest::addRow("%s, reserved when edits clear it", layout) << QString::fromLatin1(layout) << true;
        }
        // Without a reserved line the first sentence makes its room, and keeps it after.
        QTest::newRow("column, first sentence") << QStringLiteral("column") << false;
    }

    void aSentenceMovesNothingBelow()
    {
        QFETCH(QString, layout);
        QFETCH(bool, reservedFirst);
        QWidget form;
        // The height of 10 is too small for a field and a button, so the layout enlarges the
        // window when it is shown. The width of 320 is what forces longSentence to be cut.
        form.resize(320, 10);
        auto *price = new QLineEdit(&form);
        auto *save = new QPushButton(QStringLiteral("Gravar"), &form);
        if (layout == u"column") {
            auto *column = new QVBoxLayout(&form);
            column->addWidget(price);
            column->addWidget(save);
            // The stretch takes the spare height. Without it the height would be shared out around
            // the field and the button, and a shift of the button could come from that.
            column->addStretch();
        } else if (layout == u"form") {
            auto *rows = new QFormLayout(&form);
            rows->addRow(QStringLiteral("Preço"), price);
            rows->addRow(QString(), save);
        } else if (layout == u"grid") {
            auto *grid = new QGridLayout(&form);
            grid->addWidget(price, 0, 0);
            grid->addWidget(new QLineEdit(&form), 0, 1);
            // Grid row 1 is left empty between the field and the button, and row 3 takes the spare
            // height.
            grid->addWidget(save, 2, 0);
            grid->setRowStretch(3, 1);
        } else {
            auto *column = new QVBoxLayout(&form);
            // The field sits in a nested row next to another field, while the button belongs to
            // the outer column.
            auto *row = new QHBoxLayout;
            row->addWidget(price);
            row->addWidget(new QLineEdit(&form));
            column->addLayout(row);
            column->addWidget(save);
            column->addStretch();
        }
        if (reservedFirst) {
            FieldSentence::clearOnEdit(price);
        } else {
            // Showing and clearing a sentence before the baseline is measured leaves its room in
            // the layout, which the later show must reuse.
            FieldSentence::show(price, QStringLiteral("Escreva um número."));
            FieldSentence::clear(price);
        }
        form.show();
        sentenceSettle();
        // The baseline is taken with no sentence on screen but with its room already made.
        const QRect before = save->geometry();
        const QSize hintBefore = form.sizeHint();

        FieldSentence::show(price, longSentence);
        sentenceSettle();
        QLabel *line = FieldSentence::label(price);
        QVERIFY(line && line->isVisible());
        QCOMPARE(save->geometry(), before);
        QCOMPARE(form.sizeHint(), hintBefore); // a long sentence does not widen the form either
        // The button's geometry is relative to the form, and the line may have another parent, so
        // its rectangle is mapped to the form before the two are compared.
        const QRect lineAt(line->mapTo(&form, QPoint(0, 0)), line->size());
        // QRect::bottom() is top + height - 1: a field at 10 with height 20 has bottom 29, so a
        // line starting right under it, at 30, passes.
        QVERIFY(lineAt.top() >= price->geometry().bottom());
        QVERIFY(!lineAt.intersects(save->geometry()));
        // Cut to its room on screen, whole for whoever asks.
        QCOMPARE(FieldSentence::of(price), longSentence);
        QCOMPARE(line->toolTip(), longSentence);
        QVERIFY(qobject_cast<FieldSentenceLine *>(line)->isCut());

        // After clearOnEdit the keystroke itself must remove the sentence. In the other case
        // nothing was set up to clear it, so the test does so by hand.
        QTest::keyClicks(price, QStringLiteral("3"));
        if (!reservedFirst) {
            FieldSentence::clear(price);
        }
        sentenceSettle();
        QVERIFY(FieldSentence::of(price).isEmpty());
        // The room outlives the sentence: clearing must not pull the button up either.
        QCOMPARE(save->geometry(), before);
    }

    void aSentenceIsCutOnlyWhenLongerThanItsRoom_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short, one line") << 1 << QStringLiteral("Obrigatório") << false;
        QTest::newRow("long, one line") << 1 << longSentence << true;
        QTest::newRow("long, enough lines") << 12 << longSentence << false;
        QTest::newRow("nothing") << 1 << QString() << false;
        // A line break of the sentence's own starts a row of its own.
        const QString broken = QStringLiteral("Sem resposta.\nGravar de novo não duplica.\nTente outra vez.");
        // Three rows in room for two leave the last one out, so the line counts as cut although
        // each sentence is short.
        QTest::newRow("three lines of its own in two") << 2 << broken << true;
        QTest::newRow("three lines of its own in three") << 3 << broken << false;
    }

    void aSentenceIsCutOnlyWhenLongerThanItsRoom()
    {
        QFETCH(int, lines);
        QFETCH(QString, sentence);
        QFETCH(bool, cut);
        FieldSentenceLine line(nullptr, lines);
        // Only the width is chosen here; the height passed back is the line's own.
        line.resize(200, line.height());
        line.setText(sentence);
        QCOMPARE(line.isCut(), cut);
        // The height follows from the number of lines and not from the text: with a line spacing
        // of 15, two lines give 30, and an empty sentence still keeps its full line.
        QCOMPARE(line.height(), line.fontMetrics().lineSpacing() * lines);
        QVERIFY(!line.grab().isNull()); // paints without trouble, cut or not
    }
};

QTEST_MAIN(TestFieldSentenceLine)
#include "tst_field_sentence_line.moc"
