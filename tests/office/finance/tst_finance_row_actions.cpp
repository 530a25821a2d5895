/*
 * Builds FinanceRowActions widgets from small made-up rows and checks what they hold: which
 * buttons, icons and spinner exist, how wide the box is, which colours are drawn and whether a
 * click reaches its callback. A row from financeRow goes into the options together with the
 * callbacks, the widget is shown, and its children are looked up by object name and compared with
 * the data table. Icons are judged as small images, by shape and by colour apart, so that a tinted
 * icon can still be matched with the asset it came from.
 */
#include "office/finance/finance_row_actions.h"
#include "platform/ui/busy_spinner.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// Side in pixels at which both the expected asset and the shown icon are rendered. The two must
// share it, or sameShape would fail on the size before it looked at a pixel.
constexpr int kMark = 15;

// The row of a finance list: document 42 with no flag set, then each "Field=value" given.
Row financeRow(const QStringList &changes)
{
    Row row{{QStringLiteral("Documento"), QStringLiteral("42")},
            {QStringLiteral("Sistema"), QString()},
            {QStringLiteral("Anulado"), QString()},
            {QStringLiteral("Abatido"), QString()},
            {QStringLiteral("Motivo_Estado"), QString()}};
    for (const QString &change : changes) {
        // The split is at the first equals sign, and later ones would stay in the value:
        // "Documento=FT 1" sets Documento to "FT 1". Spaces are kept, so "Sistema= TRUE " reaches
        // the widget with its padding.
        row.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
    }
    return row;
}

// Sends the asset through QIcon at the same size and into the same format as shown does. Any
// scaling then affects both sides alike, which is what makes an exact image comparison possible.
QImage assetMark(const QString &name)
{
    const QPixmap asset(QStringLiteral(":/assets/classic/") + name);
    // A missing asset would give an empty image, and two empty images compare as equal, so the run
    // stops here instead of passing by accident.
    if (asset.isNull()) {
        qFatal("missing asset %s", qPrintable(name));
    }
    return QIcon(asset).pixmap(kMark, kMark).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage shown(const QIcon &icon)
{
    return icon.pixmap(kMark, kMark).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Compares the alpha channel alone, so a recoloured icon still matches its asset. A difference of
// 2 passes and one of 3 fails: 200 against 202 is the same shape, 200 against 203 is not.
bool sameShape(const QImage &a, const QImage &b)
{
    // Has to come before the loops, which read both images with the coordinates of the first.
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 2) {
                return false;
            }
        }
    }
    return true;
}

// The colour the eye sees in an icon: the mean of its solid pixels, as a word.
QString hue(const QImage &image)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Pixels of alpha 128 or less are left out, so soft edges do not pull the mean away
            // from the main colour.
            if (c.alpha() > 128) {
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    // Avoids a division by zero when no pixel is solid. The word matches no expected colour, so a
    // blank icon fails the comparison.
    if (n == 0) {
        return QStringLiteral("empty");
    }
    r /= n;
    g /= n;
    b /= n;
    // A spread below 24 between the strongest and the weakest mean counts as no colour. Means of
    // 120, 130 and 140 differ by 20 and give "grey"; 100, 130 and 110 differ by 30 and go on to
    // "green".
    if (qMax(r, qMax(g, b)) - qMin(r, qMin(g, b)) < 24) {
        return QStringLiteral("grey");
    }
    // Red has to beat both others. A tie between red and green falls through to the last line,
    // where 200, 200, 50 becomes "green"; a tie between green and blue ends as "blue".
    if (r > g && r > b) {
        return QStringLiteral("red");
    }
    return g > b ? QStringLiteral("green") : QStringLiteral("blue");
}

// The width is fixed when minimum and maximum agree, as after setFixedWidth. Otherwise the -1
// matches no expected width, so a widget that merely happens to be wide enough still fails.
int fixedWidth(const QWidget &w)
{
    return w.minimumWidth() == w.maximumWidth() ? w.minimumWidth() : -1;
}
} // namespace

class TestFinanceRowActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These rows have a status callback and a usable document. The table also fixes which flag
    // wins: system comes before settled, and cancelled comes before settled.
    void accountRowWithStatus_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<QString>("statusMark");
        QTest::addColumn<QString>("statusHue"); // of the mark as drawn
        QTest::addColumn<QString>("pdfMark");   // empty: the spinner
        QTest::addColumn<QString>("pdfTip");
        QTest::addColumn<bool>("pdfEnabled");

        QTest::newRow("open") << QStringList() << false << true << "marc_green.png" << "green" << "document-pdf.png"
                              << "Ver documento (PDF)" << true;
        // Shares its asset with the open row and differs in colour alone, which is why the mark
        // and its hue are separate columns.
        QTest::newRow("settled is tinted blue")
            << QStringList{"Abatido=1"} << false << true << "marc_green.png" << "blue"
            << "document-pdf.png" << "Ver documento (PDF)" << true;
        QTest::newRow("settled sim is no flag")
            << QStringList{"Abatido=sim"} << false << true << "marc_green.png" << "green"
            << "document-pdf.png" << "Ver documento (PDF)" << true;
        QTest::newRow("cancelled and settled")
            << QStringList{"Anulado=true", "Abatido=1"} << false << true
            << "Marc.png" << "red" << "document-pdf.png" << "Ver documento (PDF)" << true;
        // The flag has to be read without regard to spaces or capitals. A system document also
        // changes the icon and tip of the PDF button and disables it, even though a print callback
        // is given.
        QTest::newRow("system in capitals")
            << QStringList{"Sistema= TRUE ", "Abatido=1"} << false << true
            << "prohibition.png" << "red" << "prohibition.png" << "Documento de sistema" << false;
        QTest::newRow("printing this row") << QStringList() << true << true << "marc_green.png" << "green" << ""
                                           << "Ver documento (PDF)" << false;
        // No print callback while the row itself is not busy: the button keeps its icon but cannot
        // be used.
        QTest::newRow("another print runs") << QStringList() << false << false << "marc_green.png" << "green"
                                            << "document-pdf.png" << "Ver documento (PDF)" << false;
    }

    void accountRowWithStatus()
    {
        QFETCH(QStringList, flags);
        QFETCH(bool, busy);
        QFETCH(bool, canPrint);
        QFETCH(QString, statusMark);
        QFETCH(QString, statusHue);
        QFETCH(QString, pdfMark);
        QFETCH(QString, pdfTip);
        QFETCH(bool, pdfEnabled);

        int statusRuns = 0;
        int printRuns = 0;
        FinanceRowActionsOptions options;
        options.row = financeRow(flags);
        options.wide = false; // the status buttons always take the wide box
        options.busy = busy;
        // The callbacks only count, so one click on each button shows whether it is wired up and
        // whether a disabled button swallows the click.
        options.onStatus = [&statusRuns] { ++statusRuns; };
        if (canPrint) {
            options.onPrint = [&printRuns] { ++printRuns; };
        }
        FinanceRowActions actions(options);
        // Needed before the spinner check below, since a child widget counts as visible only once
        // its parents are shown.
        actions.show();
        QCOMPARE(fixedWidth(actions), 136);

        auto *status = actions.findChild<QToolButton *>(QStringLiteral("financeStatusButton"));
        QVERIFY(status);
        QCOMPARE(status->toolTip(), QStringLiteral("Ver estado / anular"));
        QVERIFY(status->isEnabled());
        const QImage statusImage = shown(status->icon());
        QVERIFY(sameShape(statusImage, assetMark(statusMark)));
        QCOMPARE(hue(statusImage), statusHue);
        // A mark that is not tinted must equal the asset pixel for pixel. The blue one is
        // recoloured, so the shape and hue checks above are all that can hold for it.
        if (statusHue != QLatin1String("blue")) {
            QCOMPARE(statusImage, assetMark(statusMark));
        }
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(statusRuns, 1);

        auto *pdf = actions.findChild<QToolButton *>(QStringLiteral("financePdfButton"));
        QVERIFY(pdf);
        QCOMPARE(pdf->toolTip(), pdfTip);
        QCOMPARE(pdf->isEnabled(), pdfEnabled);
        auto *spinner = actions.findChild<BusySpinner *>(QStringLiteral("financeBusySpinner"));
        if (pdfMark.isEmpty()) {
            QVERIFY(spinner && spinner->isVisible());
            QCOMPARE(spinner->size(), QSize(18, 18));
            QVERIFY(pdf->icon().isNull());
        } else {
            // With no print under way in this row the spinner must not exist at all; a hidden one
            // would fail as well.
            QVERIFY(!spinner);
            QCOMPARE(shown(pdf->icon()), assetMark(pdfMark));
        }
        QTest::mouseClick(pdf, Qt::LeftButton);
        QCOMPARE(printRuns, pdfEnabled ? 1 : 0);
        // The PDF button and the plain print button are alternatives: a row with the status button
        // must not have both.
        QVERIFY(!actions.findChild<QToolButton *>(QStringLiteral("financePrintButton")));
    }

    // Three outcomes are covered. A row that cannot be printed leaves the box empty, a narrow row
    // holds just the print button in 48 pixels, and a wide row takes 136 pixels and adds the
    // payment and cancellation icons.
    void rowWithoutStatus_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("withStatus");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("printButton");
        QTest::addColumn<QString>("paymentTip"); // empty: no state icons
        QTest::addColumn<QString>("paymentHue");
        QTest::addColumn<QString>("cancelTip");
        QTest::addColumn<QString>("cancelHue");

        QTest::newRow("debt list") << QStringList() << false << false << false << 48 << true << "" << "" << "" << "";
        QTest::newRow("debt list, document 0")
            << QStringList{"Documento=0"} << false << false << false << 48 << false << "" << ""
            << "" << "";
        // A status callback is not enough to bring the status button. With a blank document the
        // box stays empty, yet keeps its full width.
        QTest::newRow("account, blank document, with status")
            << QStringList{"Documento= "} << true << false << true << 136 << false << "" << ""
            << "" << "";
        QTest::newRow("account, document not a number")
            << QStringList{"Documento=FT 1"} << true << false << false << 136 << false << "" << ""
            << "" << "";
        QTest::newRow("account, system document")
            << QStringList{"Sistema=True"} << true << false << false << 136 << false << "" << ""
            << "" << "";
        QTest::newRow("account, open") << QStringList() << true << false << false << 136 << true << "Não abatido"
                                       << "grey" << "Não anulado" << "green";
        // Settling turns both icons blue, although the second one still says that the document is
        // not cancelled.
        QTest::newRow("account, settled")
            << QStringList{"Abatido=TRUE"} << true << false << false << 136 << true
            << "Pago / abatido" << "blue" << "Não anulado" << "blue";
        // A reason made of spaces counts as none, so the tip is the bare word without a colon.
        QTest::newRow("account, cancelled without reason")
            << QStringList{"Anulado=1", "Motivo_Estado=  "} << true << false << false
            << 136 << true << "Anulado — não considerar como pago" << "grey" << "Anulado" << "red";
        // Cancelling wins over settling: the payment icon goes grey and warns not to count the
        // document as paid. The reason is trimmed before it follows the colon.
        QTest::newRow("account, cancelled and settled, with reason")
            << QStringList{"Anulado=1", "Abatido=1", "Motivo_Estado= Erro de preço "}
            << true << false << false << 136 << true << "Anulado — não considerar como pago" << "grey"
            << "Anulado: Erro de preço" << "red";
        QTest::newRow("account, printing") << QStringList() << true << true << false << 136 << true << "Não abatido"
                                           << "grey" << "Não anulado" << "green";
        QTest::newRow("debt list, printing") << QStringList() << false << true << false << 48 << true << "" << ""
                                             << "" << "";
    }

    void rowWithoutStatus()
    {
        QFETCH(QStringList, flags);
        QFETCH(bool, wide);
        QFETCH(bool, busy);
        QFETCH(bool, withStatus);
        QFETCH(int, width);
        QFETCH(bool, printButton);
        QFETCH(QString, paymentTip);
        QFETCH(QString, paymentHue);
        QFETCH(QString, cancelTip);
        QFETCH(QString, cancelHue);

        int printRuns = 0;
        FinanceRowActionsOptions options;
        options.row = financeRow(flags);
        options.wide = wide;
        options.busy = busy;
        options.onPrint = [&printRuns] { ++printRuns; };
        if (withStatus) {
            options.onStatus = [] {};
        }
        FinanceRowActions actions(options);
        actions.show();
        QCOMPARE(fixedWidth(actions), width);
        QVERIFY(!actions.findChild<QToolButton *>(QStringLiteral("financeStatusButton")));
        QVERIFY(!actions.findChild<QToolButton *>(QStringLiteral("financePdfButton")));

        auto *print = actions.findChild<QToolButton *>(QStringLiteral("financePrintButton"));
        QCOMPARE(bool(print), printButton);
        auto *payment = actions.findChild<QLabel *>(QStringLiteral("financePaymentIcon"));
        auto *cancel = actions.findChild<QLabel *>(QStringLiteral("financeCancellationIcon"));
        QCOMPARE(bool(payment), !paymentTip.isEmpty());
        QCOMPARE(bool(cancel), !cancelTip.isEmpty());
        // An unprintable row must have no child widgets whatever. Returning here also keeps the
        // checks below from using a null print button.
        if (!print) {
            QVERIFY(actions.findChildren<QWidget *>().isEmpty());
            return;
        }
        QCOMPARE(print->toolTip(), QStringLiteral("Imprimir documento"));
        // The print callback is set in every row of this test, so being busy is the one thing that
        // disables the button here.
        QCOMPARE(print->isEnabled(), !busy);
        auto *spinner = actions.findChild<BusySpinner *>(QStringLiteral("financeBusySpinner"));
        QCOMPARE(bool(spinner), busy);
        if (busy) {
            QVERIFY(spinner->isVisible());
            QVERIFY(print->icon().isNull());
        } else {
            QCOMPARE(print->iconSize(), QSize(20, 20));
            QVERIFY(!print->icon().isNull());
        }
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(printRuns, busy ? 0 : 1);
        // In the table the two tips are either both filled or both empty, so once the checks above
        // have passed, a payment icon means that the cancellation icon exists too.
        if (payment) {
            QCOMPARE(payment->toolTip(), paymentTip);
            QCOMPARE(hue(payment->pixmap().toImage()), paymentHue);
            QCOMPARE(cancel->toolTip(), cancelTip);
            QCOMPARE(hue(cancel->pixmap().toImage()), cancelHue);
        }
    }

    // Neither a callback nor the busy flag is set. The print button must still be there with its
    // icon, but disabled, so the row keeps its look while it cannot start a print.
    void noPrintWhileAnotherRuns()
    {
        FinanceRowActionsOptions options;
        options.row = financeRow({});
        options.wide = true;
        FinanceRowActions actions(options);
        actions.show();
        auto *print = actions.findChild<QToolButton *>(QStringLiteral("financePrintButton"));
        QVERIFY(print);
        QVERIFY(!print->isEnabled());
        QVERIFY(!print->icon().isNull());
    }
};

// Supplies main with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFinanceRowActions)
#include "tst_finance_row_actions.moc"
