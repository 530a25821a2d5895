/*
 * Checks which web page a session code leads to, what the footer's two buttons hand to the URL
 * launcher, and which language its title is written in. The page table needs no window, while the
 * click test shows a footer and puts a fake launcher in place first, so that the launched
 * addresses can be read back. The title tests change a device language that is shared through
 * static calls, so they set it before the footer is built and put it back before they compare.
 */
#include "controls/quenzor_privacy_footer.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "deployment.h"

#include "fake_plugins.h"

#include <QPushButton>
#include <QTest>

namespace {
// The expected addresses need one slash between site and page, so one is added only when the
// configured site does not end in it; the tests hold for either spelling of the setting.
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
        // Blanks around a code do not count: " en-GB " leads to en-uk, the same page as plain GB.
        QTest::newRow("en-GB with blanks") << " en-GB " << "en-uk";
        QTest::newRow("page code itself") << "pt-br" << "pt-br";
        QTest::newRow("page code in capitals") << "NL-NL" << "nl-nl";
        QTest::newRow("en-uk") << "en-uk" << "en-uk";
        // A code without a page of its own falls back to pt-pt, as ja and the empty code below do.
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
        // The fake keeps its earlier entries: the page stays at 0 and the mail address arrives at
        // 1, so the second click is awaited as a size of 2.
        QTRY_COMPARE(fakes.urlLauncher->launched.size(), 2);
        const QUrl mail = fakes.urlLauncher->launched.at(1);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QString::fromUtf8(Deployment::privacyEmail));
    }

    void titleFollowsTheSessionLanguageNotTheDevice_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("chosenOnDevice");
        QTest::addColumn<QString>("title");
        QTest::newRow("PT session, English device") << "PT" << "en-GB" << "Proteção de Dados e Privacidade";
        QTest::newRow("pt-PT session, English device") << "pt-PT" << "en-GB" << "Proteção de Dados e Privacidade";
        QTest::newRow("en session, Portuguese device") << "en" << "pt-PT" << "Data Protection and Privacy";
        QTest::newRow("en-GB session, German device") << "en-GB" << "de" << "Data Protection and Privacy";
    }

    void titleFollowsTheSessionLanguageNotTheDevice()
    {
        QFETCH(QString, session);
        QFETCH(QString, chosenOnDevice);
        QFETCH(QString, title);
        PosLocaleController::useConfiguredCode(chosenOnDevice);
        QuenzorPrivacyFooter footer(session);
        // Reset before the comparison, because a failing QCOMPARE leaves the test at once and
        // would hand the changed language on to the tests after it.
        PosLocaleController::followDevice();
        QCOMPARE(footer.privacyButton()->text(), title);
    }

    void brazilianSessionSeesTheBrazilianText()
    {
        PosLocaleController::useConfiguredCode(QStringLiteral("en-GB"));
        QuenzorPrivacyFooter footer(QStringLiteral("pt-BR"));
        const QString brazilian = PosText::fromCode(QStringLiteral("pt-BR")).value(QStringLiteral("privacyTitle"));
        PosLocaleController::followDevice();
        QCOMPARE(footer.privacyButton()->text(), brazilian);
        // Both sides of the comparison could agree on an empty text or on the bare key, so these
        // two checks make sure that a real title was compared.
        QVERIFY(!brazilian.isEmpty());
        QVERIFY(brazilian != QStringLiteral("privacyTitle"));
    }
};

QTEST_MAIN(TestQuenzorPrivacyFooter)
#include "tst_quenzor_privacy_footer.moc"
