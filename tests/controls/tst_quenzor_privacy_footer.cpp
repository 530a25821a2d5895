#include "controls/quenzor_privacy_footer.h"
#include "deployment.h"

#include "fake_plugins.h"

#include <QPushButton>
#include <QTest>

namespace {
QString privacyBase()
{
    QString base = QString::fromUtf8(Deployment::privacySite);
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base;
}
} // namespace

class TestQuenzorPrivacyFooter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void privacyPageFollowsTheTable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("page");
        QTest::newRow("PT") << "PT" << "pt-pt";
        QTest::newRow("BR") << "BR" << "pt-br";
        QTest::newRow("GA") << "GA" << "es-ga";
        QTest::newRow("gl") << "gl" << "es-ga";
        QTest::newRow("GB") << "GB" << "en-uk";
        QTest::newRow("us") << "us" << "en-us";
        QTest::newRow("en-GB with blanks") << " en-GB " << "en-uk";
        QTest::newRow("page code itself") << "pt-br" << "pt-br";
        QTest::newRow("page code in capitals") << "NL-NL" << "nl-nl";
        QTest::newRow("en-uk") << "en-uk" << "en-uk";
        QTest::newRow("ei-ie") << "ei-ie" << "pt-pt";
        QTest::newRow("ja") << "ja" << "pt-pt";
        QTest::newRow("pt-PT is not a page code") << "pt-PT" << "pt-pt";
        QTest::newRow("en-US") << "en-US" << "en-us";
        QTest::newRow("empty") << "" << "pt-pt";
    }

    void privacyPageFollowsTheTable()
    {
        QFETCH(QString, code);
        QFETCH(QString, page);
        QCOMPARE(QuenzorPrivacyFooter::pageCode(code), page);
        const QUrl uri = QuenzorPrivacyFooter::uri(code);
        QCOMPARE(uri.toString(), privacyBase() + page + QLatin1Char('/'));
        QCOMPARE(uri.scheme(), QStringLiteral("https"));
    }

    void tapsOpenThePageAndTheMailProgram()
    {
        FakePlugins fakes;
        fakes.install();
        fakes.urlLauncher->succeed = false; // the outcome is not the footer's concern
        QuenzorPrivacyFooter footer(QStringLiteral("BR"));
        footer.resize(600, 48);
        footer.show();

        QTest::mouseClick(footer.privacyButton(), Qt::LeftButton);
        QTRY_COMPARE(fakes.urlLauncher->launched.size(), 1);
        QCOMPARE(fakes.urlLauncher->launched.at(0), QUrl(privacyBase() + QStringLiteral("pt-br/")));

        QCOMPARE(footer.contactButton()->text(), QString::fromUtf8(Deployment::privacyEmail));
        QTest::mouseClick(footer.contactButton(), Qt::LeftButton);
        QTRY_COMPARE(fakes.urlLauncher->launched.size(), 2);
        const QUrl mail = fakes.urlLauncher->launched.at(1);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QString::fromUtf8(Deployment::privacyEmail));
    }

    void titleIsThePrivacyText()
    {
        QuenzorPrivacyFooter footer(QStringLiteral("PT"));
        QCOMPARE(footer.privacyButton()->text(), QStringLiteral("Proteção de Dados e Privacidade"));
    }
};

QTEST_MAIN(TestQuenzorPrivacyFooter)
#include "tst_quenzor_privacy_footer.moc"
