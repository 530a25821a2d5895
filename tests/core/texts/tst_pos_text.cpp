/*
 * Checks which source supplies a text: the loaded JSON assets, the maps built into the program,
 * another language or, at the end, the key itself. The assets are shared by the whole process, so
 * init replaces them with empty objects before each row, and tests that need entries load a small
 * fixture on top. The table-driven text tests share lookup, which builds a PosText on a Portuguese
 * locale and asks for one key. Later tests cover placeholders, when the chosen language is read,
 * the names of languages, and what stays in place after a failed load.
 */
#include "await_task.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "core/texts/pos_translation_assets.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using TextOptionalCode = std::optional<QString>;

class TestPosText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each name is written afresh, so repeated loads can use the same file. The file is closed
    // when this returns, before loadFrom gets the path, so the reader finds the full content.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // QVERIFY holds a bare return and cannot be used in a function that returns a value,
            // so a failed open ends the whole run instead.
            qFatal("cannot write %s", qPrintable(path));
        }
        file.write(content);
        return path;
    }

    // Waits for the load to end, so the caller sees the new maps at once. On failure QVERIFY2
    // leaves only this helper; the test is marked failed but its own body goes on.
    void loadAssets(const QByteArray &translations, const QByteArray &names)
    {
        const auto outcome = awaitTask(PosTranslationAssets::loadFrom(write(QStringLiteral("t.json"), translations),
                                                                      write(QStringLiteral("n.json"), names)));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
    }

    // Each entry serves a case: "pt-BR" lacks "back" so that "pt" must supply it, "digits" is a
    // number, "blank" is null, "de" has no "ui" at all and "fr" has an empty one. The second
    // object holds names of languages, by reading language and then by option code.
    void loadFixtureAssets()
    {
        loadAssets(R"json({
            "pt": {"ui": {"back": "Recuar"}, "login": {"badLogin": "Credenciais erradas"}},
            "pt-BR": {"ui": {"close": "Fechar (BR)"}},
            "de": {"config": {"title": "Ersteinrichtung", "digits": 5}},
            "az": {"ui": {"back": "Geri", "blank": null}},
            "fr": {"ui": {}}
        })json",
                   R"json({"fr": {"en-GB": "Anglais (R.-U.)"}, "en": {"az": "Azerbaijani"}})json");
    }

    // Gives the code directly, without the controller, and keeps the screen locale Portuguese. A
    // result in another language can then come only from the code.
    static PosText chosen(const QString &code) { return PosText(QLocale(QLocale::Portuguese, QLocale::Portugal), code); }

private Q_SLOTS:
    // A failure here stops the whole class, since nothing can be loaded without the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Empty but valid objects replace both maps, so nothing loaded by an earlier row, not even the
    // shipped files, can answer for a built-in text.
    void init() { loadAssets("{}", "{}"); }
    void cleanup() { PosLocaleController::followDevice(); }

    // With the assets empty, only the built-in maps answer. A language without a map falls back by
    // section: "ui" and "config" to English, "login" to Portuguese, as the "az" rows show.
    void builtInFallbacks_data()
    {
        QTest::addColumn<TextOptionalCode>("code");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Without a chosen code the screen's locale decides, and lookup sets that to Portuguese.
        QTest::newRow("no choice: Portuguese") << TextOptionalCode() << "ui" << "serverNoResponse"
                                               << "Sem resposta do servidor.";
        QTest::newRow("de-AT ui") << TextOptionalCode("de-AT") << "ui" << "back" << "Zurück";
        QTest::newRow("de-AT config") << TextOptionalCode("de-AT") << "config" << "title" << "Ersteinrichtung";
        QTest::newRow("de-AT login") << TextOptionalCode("de-AT") << "login" << "badLogin" << "ID oder PIN falsch";
        QTest::newRow("az ui in English") << TextOptionalCode("az") << "ui" << "back" << "Back";
        QTest::newRow("az config in English") << TextOptionalCode("az") << "config" << "savedApis"
                                              << "Saved APIs: {count}";
        QTest::newRow("az login in Portuguese") << TextOptionalCode("az") << "login" << "serverError"
                                                << "Erro ao processar resposta do servidor";
        QTest::newRow("zh-Hans ui in English") << TextOptionalCode("zh-Hans") << "ui" << "close" << "Close";
        QTest::newRow("en-US login") << TextOptionalCode("en-US") << "login" << "connectionError"
                                     << "Failed to connect to server";
        QTest::newRow("pt-BR unset key") << TextOptionalCode("pt-BR") << "login" << "settings" << "Configurações";
        // Paired with the next row: Latin American Spanish says "comprobante" where es-ES, reading
        // the shared "es" map, says "ticket".
        QTest::newRow("es-419 own map") << TextOptionalCode("es-419") << "login" << "manualTicket"
                                        << "Confirme comprobante o cupón e imprima.";
        QTest::newRow("es-ES shares es") << TextOptionalCode("es-ES") << "login" << "manualTicket"
                                         << "Confirme ticket o cupón e imprima.";
        QTest::newRow("fr-CH config has only fr") << TextOptionalCode("fr-CH") << "config" << "title"
                                                  << "Configuration initiale";
        QTest::newRow("edit in English") << TextOptionalCode("en-GB") << "ui" << "edit" << "Edit";
        // A key found in no map comes back as its own name, so a missing text is visible on the
        // screen and not blank. The sign-in texts follow the same rule.
        QTest::newRow("unknown ui key") << TextOptionalCode("en-GB") << "ui" << "noSuchKey" << "noSuchKey";
        QTest::newRow("unknown login key") << TextOptionalCode("az") << "login" << "noSuchKey" << "noSuchKey";
    }

    void builtInFallbacks() { lookup(); }

    // The same lookups with the fixture loaded. An asset entry wins over a built-in text, and a
    // missing one falls through to the built-in maps.
    void assetsComeFirst_data()
    {
        QTest::addColumn<TextOptionalCode>("code");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The asset's "pt-BR" has only "close", so "back" is taken from the asset's "pt". Related
        // asset languages are thus tried before any built-in map.
        QTest::newRow("pt-BR reads the asset's pt before its built-in map")
            << TextOptionalCode("pt-BR") << "ui" << "back" << "Recuar";
        QTest::newRow("pt-BR own asset entry") << TextOptionalCode("pt-BR") << "ui" << "close" << "Fechar (BR)";
        QTest::newRow("pt-PT sign-in from the asset") << TextOptionalCode("pt-PT") << "login" << "badLogin"
                                                      << "Credenciais erradas";
        QTest::newRow("de-AT reads de") << TextOptionalCode("de-AT") << "config" << "title" << "Ersteinrichtung";
        QTest::newRow("number as digits") << TextOptionalCode("de") << "config" << "digits" << "5";
        // A null counts as found and gives an empty text. Were it treated as missing, the search
        // would go on and end in some other text or in the key "blank".
        QTest::newRow("null as empty") << TextOptionalCode("az") << "ui" << "blank" << "";
        QTest::newRow("az asset") << TextOptionalCode("az") << "ui" << "back" << "Geri";
        QTest::newRow("az missing key falls to English") << TextOptionalCode("az") << "ui" << "close" << "Close";
        // The asset's "de" has no "ui" section, so the built-in German answers. The asset's
        // Portuguese "Recuar" must not step in for another language.
        QTest::newRow("missing section skips the asset") << TextOptionalCode("de") << "ui" << "back" << "Zurück";
        QTest::newRow("fr empty section") << TextOptionalCode("fr") << "ui" << "back" << "Retour";
    }

    void assetsComeFirst()
    {
        // Has to come after init, which has just emptied the maps, and before lookup reads them.
        loadFixtureAssets();
        lookup();
    }

    void placeholders()
    {
        const PosText pt = chosen(QStringLiteral("pt-PT"));
        QCOMPARE(pt.config(QStringLiteral("savedApis"), {{QStringLiteral("count"), 3}}), QStringLiteral("APIs gravadas: 3"));
        // A value that is present but invalid fills the placeholder with nothing. That differs
        // from leaving the entry out, which keeps the placeholder in the text.
        QCOMPARE(pt.config(QStringLiteral("savedApis"), {{QStringLiteral("count"), QVariant()}}),
                 QStringLiteral("APIs gravadas: "));
        // A placeholder without a value stays as written.
        QCOMPARE(pt.config(QStringLiteral("characters"), {{QStringLiteral("current"), 4}}),
                 QStringLiteral("4/{max} caracteres"));
        QCOMPARE(pt.ui(QStringLiteral("addTicketPaymentFailed"),
                       {{QStringLiteral("payment"), QStringLiteral("MB")}, {QStringLiteral("response"), QStringLiteral("Recusado")}}),
                 QStringLiteral("Não foi possível adicionar o pagamento MB. Recusado"));
        // A key absent everywhere is shown with its placeholders filled.
        QCOMPARE(pt.ui(QStringLiteral("{count} items"), {{QStringLiteral("count"), 3}}), QStringLiteral("3 items"));
        // Each value is filled into the result of the previous one.
        QCOMPARE(PosText::fill(QStringLiteral("{a}"), {{QStringLiteral("a"), QStringLiteral("{b}")}, {QStringLiteral("b"), 2.5}}),
                 QStringLiteral("2.5"));
        // Sign-in texts take no placeholders.
        QCOMPARE(pt.value(QStringLiteral("updateAvailableBody")).contains(QStringLiteral("{version}")), true);
    }

    void screenLocaleAndChosenLanguage()
    {
        QWidget screen;
        screen.setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
        QCOMPARE(PosText::of(&screen).translationCode(), QStringLiteral("pt"));
        // The assets are empty here, so this is the built-in Portuguese and not the fixture's
        // "Recuar".
        QCOMPARE(PosText::of(&screen).ui(QStringLiteral("back")), QStringLiteral("Voltar"));

        QWidget workspace;
        workspace.setLocale(QLocale(QLocale::German, QLocale::Austria));
        QCOMPARE(PosText::of(&workspace).translationCode(), QStringLiteral("de"));
        // of reads the widget's locale at the moment of the call, so a changed locale shows in the
        // next PosText made from the same widget.
        workspace.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(PosText::of(&workspace).translationCode(), QStringLiteral("pt-BR"));

        // A chosen language wins over the screen's locale, and is read when the value is made.
        PosLocaleController::useConfiguredCode(QStringLiteral("en_GB"));
        const PosText text = PosText::of(&screen);
        QCOMPARE(text.configuredCode(), TextOptionalCode(QStringLiteral("en-GB")));
        QCOMPARE(text.ui(QStringLiteral("back")), QStringLiteral("Back"));
        PosLocaleController::useConfiguredCode(QStringLiteral("pt"));
        // The controller now says "pt", but the value made earlier still speaks English. Whoever
        // keeps a PosText has to make a new one after a language change, as the next line does.
        QCOMPARE(text.ui(QStringLiteral("back")), QStringLiteral("Back"));
        QCOMPARE(PosText::of(&screen).ui(QStringLiteral("back")), QStringLiteral("Voltar"));

        // fromCode ignores the controller, which still holds "pt". It normalises the code and also
        // sets the locale to match, whereas chosen keeps a Portuguese locale.
        const PosText french = PosText::fromCode(QStringLiteral("fr_ch"));
        QCOMPARE(french.configuredCode(), TextOptionalCode(QStringLiteral("fr-CH")));
        QCOMPARE(french.locale().language(), QLocale::French);
    }

    // A language's name is looked for in the asset's names, then in the built-in labels, and last
    // comes the option's own native name. The first column says whether the fixture is loaded.
    void localeLabels_data()
    {
        QTest::addColumn<bool>("withAssets");
        QTest::addColumn<QString>("textCode"); // PosText::fromCode
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr labels en-GB under en-uk") << false << "fr" << "en-GB" << "Anglais (Royaume-Uni)";
        QTest::newRow("fr-CH reads the fr labels") << false << "fr-CH" << "de-AT" << "Allemand (Autriche)";
        QTest::newRow("pt-BR reads the pt labels") << false << "pt-BR" << "nl-NL" << "Holandês (Países Baixos)";
        QTest::newRow("ga") << false << "ga" << "ga-IE" << "Gaeilge (Éire)";
        QTest::newRow("es-419 lower-cased") << false << "en" << "es-419" << "Spanish (Latin America)";
        // French has no built-in label for this option, so its native name is shown.
        QTest::newRow("unlabelled option") << false << "fr" << "az" << "Azərbaycanca";
        QTest::newRow("bare pt option") << false << "fr" << "pt" << "Português";
        QTest::newRow("ja native") << false << "de" << "ja" << "日本語";
        QTest::newRow("display without labels") << false << "az" << "pt-PT" << "Português (Portugal)";
        QTest::newRow("asset name first") << true << "fr" << "en-GB" << "Anglais (R.-U.)";
        // The fixture's French names hold only en-GB, so the English names of the asset answer:
        // "Azerbaijani" in place of the native name in the row without assets.
        QTest::newRow("asset falls back to en names") << true << "fr" << "az" << "Azerbaijani";
        QTest::newRow("asset misses: built-in") << true << "fr" << "de-AT" << "Allemand (Autriche)";
    }

    void localeLabels()
    {
        QFETCH(bool, withAssets);
        QFETCH(QString, textCode);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        // Rows without assets need no step of their own, as init has already emptied the maps.
        if (withAssets) {
            loadFixtureAssets();
        }
        QCOMPARE(PosText::fromCode(textCode).localeLabel(PosLocaleCatalog::resolve(option)), expected);
    }

    void builtInLabelsFollowTheScreenLocale()
    {
        loadFixtureAssets();
        // Chosen French on a Portuguese screen: the asset goes by the chosen language, the
        // built-in labels by the screen.
        const PosText text = chosen(QStringLiteral("fr"));
        QCOMPARE(text.localeLabel(PosLocaleCatalog::resolve(QStringLiteral("en-GB"))), QStringLiteral("Anglais (R.-U.)"));
        // The fixture has no name for de-AT, so a built-in label is used, in the language of the
        // locale. In localeLabels the same option reads "Allemand (Autriche)", because fromCode
        // makes the locale French as well.
        QCOMPARE(text.localeLabel(PosLocaleCatalog::resolve(QStringLiteral("de-AT"))), QStringLiteral("Alemão (Áustria)"));
    }

    // Each row breaks the shape at another depth: the whole file, a section, a language, the top
    // level. The columns are QByteArray, so the literals are wrapped; a bare one would be stored
    // as a QString and not match.
    void failedLoadsKeepTheMaps_data()
    {
        QTest::addColumn<QByteArray>("translations");
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<bool>("translationsReplaced");
        QTest::newRow("translations not JSON") << QByteArray("{oops") << QByteArray("{}") << false;
        QTest::newRow("section not an object") << QByteArray(R"({"pt":{"ui":[1]}})") << QByteArray("{}") << false;
        QTest::newRow("language not an object") << QByteArray(R"({"pt":"x"})") << QByteArray("{}") << false;
        QTest::newRow("top level an array") << QByteArray("[]") << QByteArray("{}") << false;
        // Good translations with bad names: the new translations are kept although the load as a
        // whole reports an error. The two maps are replaced one after the other, not together.
        QTest::newRow("only names malformed") << QByteArray(R"({"pt":{"ui":{"back":"Novo"}}})")
                                              << QByteArray(R"({"pt":[]})") << true;
    }

    void failedLoadsKeepTheMaps()
    {
        QFETCH(QByteArray, translations);
        QFETCH(QByteArray, names);
        QFETCH(bool, translationsReplaced);
        loadFixtureAssets();
        const auto outcome = awaitTask(PosTranslationAssets::loadFrom(write(QStringLiteral("bad_t.json"), translations),
                                                                      write(QStringLiteral("bad_n.json"), names)));
        QVERIFY(outcome.errorAs<PosTranslationAssetsError>().has_value());
        QCOMPARE(chosen(QStringLiteral("pt")).ui(QStringLiteral("back")),
                 translationsReplaced ? QStringLiteral("Novo") : QStringLiteral("Recuar"));
        // Holds in every row. In the first four the names file is a valid "{}", which would have
        // removed this entry, so a failure in the translations must also stop the names from being
        // replaced.
        QCOMPARE(PosTranslationAssets::languageName(QStringLiteral("fr"), QStringLiteral("en-GB")),
                 TextOptionalCode(QStringLiteral("Anglais (R.-U.)")));
    }

    // Unlike malformed names, an absent names file leaves the translations alone too, so both
    // files have to be read before either map is replaced.
    void missingFileReplacesNothing()
    {
        loadFixtureAssets();
        const auto outcome = awaitTask(PosTranslationAssets::loadFrom(write(QStringLiteral("ok.json"), "{}"),
                                                                      m_dir.filePath(QStringLiteral("absent.json"))));
        QVERIFY(outcome.errorAs<PosTranslationAssetsError>().has_value());
        // The "{}" given for the translations is valid. Had it been taken over, the built-in
        // "Voltar" would show here.
        QCOMPARE(chosen(QStringLiteral("pt")).ui(QStringLiteral("back")), QStringLiteral("Recuar"));
    }

    void shippedAssetsLoadQuietly()
    {
        // Loaded first so that success can be seen: "back" must go from the fixture's "Recuar" to
        // the built-in "Voltar".
        loadFixtureAssets();
        // Set before the load, so any warning logged while the shipped files are read fails this
        // test, even if the load itself reports success.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const auto outcome = awaitTask(PosTranslationAssets::load());
        QVERIFY(outcome.ok());
        // The shipped files are valid (possibly empty) objects: the fixture is gone.
        QCOMPARE(chosen(QStringLiteral("pt")).ui(QStringLiteral("back")), QStringLiteral("Voltar"));
    }

private:
    // Stands outside the slots, so Qt Test does not run it as a test. QFETCH reads the current row
    // of the calling test, whose data function must supply these four columns with the same names
    // and types.
    void lookup()
    {
        QFETCH(TextOptionalCode, code);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const PosText text(QLocale(QLocale::Portuguese, QLocale::Portugal), code);
        QString actual;
        if (section == QLatin1String("ui")) {
            actual = text.ui(key);
        } else if (section == QLatin1String("config")) {
            actual = text.config(key);
        } else {
            // Sign-in texts come from value, so any section other than "ui" and "config" ends
            // here. A misspelt section in a row would silently be read as "login".
            actual = text.value(key);
        }
        QCOMPARE(actual, expected);
    }
};

// The tests make QWidget objects, which need a QApplication. QTEST_MAIN creates one when the
// Widgets module is linked.
QTEST_MAIN(TestPosText)
#include "tst_pos_text.moc"
