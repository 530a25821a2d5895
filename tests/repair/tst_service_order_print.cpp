// The printed service-order sheet on its own: pictures kept at no more than 300 dots per inch
// of their printed size, a sheet with large pictures still a small document, and long texts
// going on to a second page whole, with the conditions and signatures after them.
#include "repair/order/service_order_draft.h"
#include "repair/order/service_order_print.h"

#include "pdftotext_reader.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

class TstServiceOrderPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesAreKeptAtMost300Dpi_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("stored");
        // 195 x 52.5 points is 2.71 x 0.73 inches: 813 x 219 dots at 300 dpi at most.
        QTest::newRow("a large logo is scaled down") << QSize(3600, 970) << QSizeF(195, 52.5) << QSize(812, 219);
        QTest::newRow("proportions kept when one side limits") << QSize(4000, 1000) << QSizeF(195, 52.5)
                                                               << QSize(813, 203);
        QTest::newRow("a small picture is never enlarged") << QSize(200, 60) << QSizeF(195, 52.5) << QSize(200, 60);
        QTest::newRow("exactly at the limit stays") << QSize(300, 300) << QSizeF(72, 72) << QSize(300, 300);
    }

    void picturesAreKeptAtMost300Dpi()
    {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, points);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QTEST(ServiceOrderPrint::fittedPicture(image, points).size(), "stored");
    }

    void secretsArePrintedMasked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("SIM PIN") << "PinSIM" << "4321" << ServiceOrderPrint::masked;
        QTest::newRow("device password") << "Senha" << "abc" << ServiceOrderPrint::masked;
        QTest::newRow("unlock pattern") << "PadraoDesbloqueio" << "1,5,9" << ServiceOrderPrint::masked;
        QTest::newRow("no PIN prints nothing") << "PinSIM" << "  " << QString();
        QTest::newRow("a name prints as it is") << "Nome" << "Ana Martins" << "Ana Martins";
    }

    void secretsArePrintedMasked()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QTEST(ServiceOrderPrint::printed(field, value), "printed");
    }

    void longTextsGoOnToTheNextPageWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("goesOn"); // onto further pages, marked where it is cut
        // About 2,000 characters of description fit the sheet whole.
        QTest::newRow("a 2,000-character description") << "DescricaoCliente" << 250 << false;
        QTest::newRow("a long Tipo") << "Tipo" << 600 << true;
        QTest::newRow("a description of many pages") << "DescricaoCliente" << 2400 << true;
        QTest::newRow("a short description") << "DescricaoCliente" << 12 << false;
    }

    void longTextsGoOnToTheNextPageWhole()
    {
        QFETCH(QString, field);
        QFETCH(int, words);
        QFETCH(bool, goesOn);
        QStringList text;
        for (int i = 1; i <= words; ++i) {
            text.append(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')));
        }
        ServiceOrderPrintout sheet;
        sheet.fields.insert(QStringLiteral("NumeroOrdem"), QStringLiteral("1042"));
        sheet.fields.insert(QStringLiteral("Nome"), QStringLiteral("Ana Martins"));
        sheet.fields.insert(field, text.join(QLatin1Char(' ')));
        sheet.conditions = ServiceOrderDraft::conditions(QStringLiteral("Oficina Norte"));
        const QString printed = pdfToText(ServiceOrderPrint::pdf(sheet));
        const qsizetype pages = printed.count(QChar(u'\f'));
        QVERIFY2(goesOn ? pages >= 2 : pages == 1, qPrintable(QString::number(pages)));
        // Every word is printed, in order; only a mark says a text goes on.
        qsizetype at = 0;
        for (const QString &word : text) {
            const qsizetype found = printed.indexOf(word, at);
            QVERIFY2(found >= 0, qPrintable(word));
            at = found;
        }
        QCOMPARE(printed.contains(QStringLiteral("continua na página seguinte")), goesOn);
        // The conditions and both signatures come after the whole text.
        const qsizetype conditions = printed.indexOf(QStringLiteral("CONDIÇÕES GERAIS"));
        QVERIFY(conditions > at);
        const QString lastWords = sheet.conditions.last().simplified().section(QLatin1Char(' '), -2);
        QVERIFY2(printed.simplified().indexOf(lastWords) > printed.simplified().indexOf(QStringLiteral("CONDIÇÕES GERAIS")),
                 qPrintable(lastWords));
        QVERIFY(printed.indexOf(QStringLiteral("ASSINATURA CLIENTE")) > conditions);
        if (pages > 1) {
            QVERIFY(printed.contains(QStringLiteral("ORDEM DE SERVIÇO 1042 (continuação, página 2)")));
        }
    }

    void largePicturesKeepTheDocumentSmall()
    {
        QTextDocument header;
        header.setHtml(QStringLiteral("<p><img src=\"https://img.example/logo.png\" width=\"260\" height=\"70\"></p>"));
        QImage logo(5200, 1400, QImage::Format_RGB32);
        // Detail that compresses badly, like a photograph.
        for (int y = 0; y < logo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(logo.scanLine(y));
            for (int x = 0; x < logo.width(); ++x) {
                const int noise = (x * 7919 + y * 104729) % 37;
                line[x] = qRgb((x + noise) % 256, (y + noise) % 256, noise * 6);
            }
        }
        header.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://img.example/logo.png")), logo);
        ServiceOrderPrintout sheet;
        sheet.fields.insert(QStringLiteral("Nome"), QStringLiteral("Ana Martins"));
        sheet.conditions = ServiceOrderDraft::conditions(QStringLiteral("Oficina Norte"));
        sheet.header = &header;
        const QByteArray pdf = ServiceOrderPrint::pdf(sheet);
        QVERIFY(pdf.startsWith("%PDF"));
        // The whole picture would take megabytes; at 300 dpi of 2.7 x 0.7 inches it takes far less.
        QVERIFY2(pdf.size() < 600 * 1000, qPrintable(QString::number(pdf.size())));
    }
};

QTEST_MAIN(TstServiceOrderPrint)
#include "tst_service_order_print.moc"
