/*
 * Checks how the catalogue turns loosely written language codes and QLocale values into one of its
 * options, and how the controller and the document languages build on those options. Lookup tests
 * are mostly table driven: a slot ending in _data fills the rows, and the slot of the same name
 * fetches one row and compares. The catalogue is read through static calls, while the controller
 * holds one chosen code for the whole process, so cleanup clears that choice between rows. Sizes,
 * positions and fallbacks are pinned exactly in many places, so a change to the catalogue's
 * contents shows up here as well as a change to its rules.
 */
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_supported_language.h"
#include "pos/documents/pos_document_language.h"

#include <QSignalSpy>
#include <QTest>

using OptionalCode = std::optional<QString>;

class TestPosLocaleCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row. Without it the row
    // "empty" of useAccessLanguageCode would start from the en-GB left by the row "ZZ", no change
    // would be signalled and its count of 1 would fail.
    void cleanup() { PosLocaleController::followDevice(); }

    // An empty expected string stands for "no option found". The test reads it twice: tryResolve
    // must then give nothing, while resolve must give pt-PT.
    void tryResolve_data()
    {
        QTest::addColumn<OptionalCode>("code");
        QTest::addColumn<QString>("expected"); // empty: none

        QTest::newRow("none") << OptionalCode() << QString();
        // Unlike the row above, this optional does hold a value, a null string. Both must end as
        // "not found", so neither a missing nor a blank setting picks a language.
        QTest::newRow("empty") << OptionalCode(QString()) << QString();
        QTest::newRow("blanks") << OptionalCode(QStringLiteral("   ")) << QString();
        // Three differences at once: letter case, underscore for hyphen and a trailing blank.
        // "PT_pt " must still come out as "pt-PT".
        QTest::newRow("PT_pt with blank") << OptionalCode(QStringLiteral("PT_pt ")) << QStringLiteral("pt-PT");
        // The bare code is an option of its own and is not widened to pt-PT here. Only the visible
        // form, checked in codeForms, does that.
        QTest::newRow("bare pt") << OptionalCode(QStringLiteral("pt")) << QStringLiteral("pt");
        QTest::newRow("alias en-uk") << OptionalCode(QStringLiteral("en-uk")) << QStringLiteral("en-GB");
        QTest::newRow("alias de_AU") << OptionalCode(QStringLiteral("de_AU")) << QStringLiteral("de-AT");
        QTest::newRow("alias es-latam") << OptionalCode(QStringLiteral("es-latam")) << QStringLiteral("es-419");
        QTest::newRow("alias es-la") << OptionalCode(QStringLiteral("ES-LA")) << QStringLiteral("es-419");
        QTest::newRow("alias ei-ie") << OptionalCode(QStringLiteral("ei-ie")) << QStringLiteral("ga-IE");
        // es_MX is the locale key of es-419, as localeKeys checks, so a Mexican code lands on the
        // Latin American option and not on plain "es".
        QTest::newRow("es-MX by locale key") << OptionalCode(QStringLiteral("es-MX")) << QStringLiteral("es-419");
        QTest::newRow("cy-GB first acceptor") << OptionalCode(QStringLiteral("cy-GB")) << QStringLiteral("cy");
        // nb-NO is the speech code of "no" in codeForms. A code the catalogue hands out for speech
        // thus leads back to its own option.
        QTest::newRow("nb_NO speech code") << OptionalCode(QStringLiteral("nb_NO")) << QStringLiteral("no");
        QTest::newRow("zh-CN") << OptionalCode(QStringLiteral("zh-CN")) << QStringLiteral("zh-Hans");
        QTest::newRow("zh_Hant key") << OptionalCode(QStringLiteral("zh_Hant")) << QStringLiteral("zh-Hant");
        QTest::newRow("az-AZ") << OptionalCode(QStringLiteral("az-AZ")) << QStringLiteral("az");
        QTest::newRow("eu-ES own code") << OptionalCode(QStringLiteral("eu-es")) << QStringLiteral("eu-ES");
        // A code with an unknown region is refused rather than cut down to "fr". resolveLocale is
        // more lenient: the QLocale for French in Canada does give "fr".
        QTest::newRow("fr-CA unknown") << OptionalCode(QStringLiteral("fr-CA")) << QString();
        QTest::newRow("xx unknown") << OptionalCode(QStringLiteral("xx")) << QString();
    }

    void tryResolve()
    {
        QFETCH(OptionalCode, code);
        QFETCH(QString, expected);
        const std::optional<PosLocaleDefinition> found = PosLocaleCatalog::tryResolve(code);
        // A missing option is turned into an empty string so that one column covers found and not
        // found. A null and an empty QString compare equal.
        QCOMPARE(found ? found->code : QString(), expected);
        // resolve never fails: the default is pt-PT.
        QCOMPARE(PosLocaleCatalog::resolve(code).code, expected.isEmpty() ? QStringLiteral("pt-PT") : expected);
        // The normalised setting is the code of the resolved option, with the same pt-PT default,
        // so whatever gets stored is a code the catalogue knows.
        QCOMPARE(PosLocaleCatalog::normalizeConfiguredCode(code),
                 expected.isEmpty() ? QStringLiteral("pt-PT") : expected);
    }

    // Pins the size of the catalogue. Adding or removing a language means changing both counts of
    // 72 and, if the option is shown to the user, the 61 in visibleOptions too.
    void catalogueShape()
    {
        QCOMPARE(PosSupportedLanguage::all().size(), 72);
        QCOMPARE(PosLocaleCatalog::options().size(), 72);
        QCOMPARE(PosLocaleCatalog::ptPt().code, QStringLiteral("pt-PT"));
        QStringList rightToLeft;
        for (const PosSupportedLanguage &language : PosSupportedLanguage::all()) {
            if (language.rightToLeft) {
                rightToLeft << language.code;
            }
        }
        // The lists are compared in order, so this also requires "ar" to stand before "yi" in the
        // catalogue.
        QCOMPARE(rightToLeft, (QStringList{QStringLiteral("ar"), QStringLiteral("yi")}));
        // Every option resolves to itself through its own code.
        for (const PosLocaleDefinition &option : PosLocaleCatalog::options()) {
            // Guards against an alias, locale key or speech code of one option capturing the code
            // of another: "pt" must stay "pt" even though pt-PT exists.
            QCOMPARE(PosLocaleCatalog::resolve(option.code).code, option.code);
        }
    }

    // The language list reads in the order its readers look: by each language's own name,
    // accents and case aside, whatever order the catalogue keeps.
    void visibleOptionsReadByTheirOwnNames()
    {
        QStringList names;
        for (const PosLocaleDefinition &option : PosLocaleCatalog::visibleOptionsByName()) {
            names << option.nativeName;
        }
        // Sorting must neither drop nor repeat an option, so the sorted list is as long as the
        // unsorted one.
        QCOMPARE(names.size(), PosLocaleCatalog::visibleOptions().size());
        // Gives the place of a name in the sorted list, or -1 when it is absent. The checks below
        // have to rule out that -1.
        const auto at = [&names](const char *name) { return names.indexOf(QString::fromUtf8(name)); };
        QCOMPARE(at("Azərbaycanca"), 0);
        // A sample whose neighbours show the sorting rule. By plain character codes "Čeština" and
        // "Íslenska" would come after every name starting with an ASCII letter; here they must
        // stand before "Deutsch" and "Italiano".
        const QList<const char *> ordered{"Castellano (España)",  "Català (Espanya)",  "Čeština",
                                          "Deutsch (Österreich)", "English (United Kingdom)", "Euskara (Espainia)",
                                          "Français (Belgique)",  "Gaeilge (Éire)",    "Íslenska",
                                          "Italiano (Italia)",    "Nederlands (België)", "Português (Brasil)",
                                          "Svenska",              "Türkçe"};
        for (qsizetype i = 1; i < ordered.size(); ++i) {
            // The first half matters because an absent earlier name has index -1, which is less
            // than any real place and would pass as sorted. An absent later name fails the second
            // half.
            QVERIFY2(at(ordered.at(i - 1)) >= 0 && at(ordered.at(i - 1)) < at(ordered.at(i)), ordered.at(i));
        }
    }

    // Options offered to the user: 61 of the 72, which leaves out 11, as many as the bare codes
    // listed below. Those languages must be offered only with a region.
    void visibleOptions()
    {
        QStringList codes;
        for (const PosLocaleDefinition &option : PosLocaleCatalog::visibleOptions()) {
            codes << option.code;
        }
        QCOMPARE(codes.size(), 61);
        QCOMPARE(codes.mid(0, 5), (QStringList{QStringLiteral("az"), QStringLiteral("sq"), QStringLiteral("ar"),
                                               QStringLiteral("hy"), QStringLiteral("eu-ES")}));
        // The braces hold plain character pointers, so each turn builds its own QString from one
        // of them.
        for (const QString bare : {"eu", "ca", "nl", "en", "fr", "gl", "de", "ga", "it", "pt", "es"}) {
            QVERIFY2(!codes.contains(bare), qPrintable(bare));
        }
        // Catalogue order is kept.
        QStringList all;
        // Walks the full catalogue and keeps what is visible. Equality with codes then proves
        // three things: the order is the catalogue's, no visible code is foreign to it, and none
        // is repeated.
        for (const PosLocaleDefinition &option : PosLocaleCatalog::options()) {
            if (codes.contains(option.code)) {
                all << option.code;
            }
        }
        QCOMPARE(codes, all);
        QCOMPARE(codes.last(), QStringLiteral("yi"));
    }

    // The locale key is written with an underscore but is not always the code respelt: es-419 has
    // the key es_MX, while "az" stays without a region.
    void localeKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("zh-Hans") << "zh-Hans" << "zh_Hans";
        QTest::newRow("es-419") << "es-419" << "es_MX";
        QTest::newRow("pt-BR") << "pt-BR" << "pt_BR";
        QTest::newRow("az") << "az" << "az";
    }

    void localeKeys()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QCOMPARE(PosLocaleCatalog::resolve(code).localeKey(), key);
    }

    // One input code has three derived forms: the one that picks the translation, the one shown as
    // the user's choice and the one for speech. They differ on purpose, so each has its own
    // column.
    void codeForms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("speech");
        // The bare code becomes pt-PT as a visible choice, although normalizeConfiguredCode keeps
        // it as "pt".
        QTest::newRow("pt") << "pt" << "pt" << "pt-PT" << "pt-PT";
        QTest::newRow("pt-PT") << "pt-PT" << "pt" << "pt-PT" << "pt-PT";
        QTest::newRow("pt-BR") << "pt-BR" << "pt-BR" << "pt-BR" << "pt-BR";
        // Austrian German shares the translation of "de" but keeps its region when shown and
        // spoken. pt-BR, in the row before, has a translation code of its own.
        QTest::newRow("de-AT") << "de-AT" << "de" << "de-AT" << "de-AT";
        QTest::newRow("en-US") << "en-US" << "en" << "en-US" << "en-US";
        QTest::newRow("gl") << "gl" << "gl" << "gl-ES" << "gl-ES";
        // Only speech adds a region here: "az" stays bare as a visible code, since the catalogue
        // offers no regional form in its place.
        QTest::newRow("az") << "az" << "az" << "az" << "az-AZ";
        QTest::newRow("no") << "no" << "no" << "no" << "nb-NO";
        QTest::newRow("zh-Hans") << "zh-hans" << "zh-Hans" << "zh-Hans" << "zh-CN";
        QTest::newRow("zh-Hant") << "zh_TW" << "zh-Hant" << "zh-Hant" << "zh-TW";
        QTest::newRow("es-419") << "es-latam" << "es-419" << "es-419" << "es-MX";
        QTest::newRow("la") << "la" << "la" << "la" << "la";
        // An unknown code first becomes the default pt-PT, and the three forms are then derived
        // from that, which is why the translation is "pt".
        QTest::newRow("unknown") << "fr-CA" << "pt" << "pt-PT" << "pt-PT";
    }

    void codeForms()
    {
        QFETCH(QString, code);
        QFETCH(QString, translation);
        QFETCH(QString, visible);
        QFETCH(QString, speech);
        QCOMPARE(PosLocaleCatalog::translationCode(code), translation);
        QCOMPARE(PosLocaleCatalog::normalizeVisibleConfiguredCode(code), visible);
        QCOMPARE(PosLocaleCatalog::normalizeSpeechCode(code), speech);
    }

    // The lookup code is a coarser, upper-case value. Regional forms fold together (fr-CH to FR,
    // de-AT to DE), and the languages of Spain share ES.
    void lookupLanguageCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt_BR") << "pt_BR" << "BR";
        // A value that already is a lookup code is accepted too, with blanks and lower case put
        // right: " br " gives "BR".
        QTest::newRow("br") << " br " << "BR";
        QTest::newRow("gl-ES") << "gl-ES" << "ES";
        QTest::newRow("es-419") << "es-419" << "ES";
        QTest::newRow("es-ga legacy") << "es-ga" << "ES";
        QTest::newRow("eu") << "eu" << "ES";
        QTest::newRow("nl-BE") << "nl-BE" << "GB";
        QTest::newRow("fr-CH") << "fr-CH" << "FR";
        QTest::newRow("de-AT") << "de-AT" << "DE";
        QTest::newRow("it") << "it" << "IT";
        QTest::newRow("pt-PT") << "pt-PT" << "PT";
        // A known language without a lookup code of its own goes to GB. An unknown code, as in the
        // next row, passes through the default pt-PT and so gives PT.
        QTest::newRow("ja") << "ja" << "GB";
        QTest::newRow("xx") << "xx" << "PT";
    }

    void lookupLanguageCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(PosLocaleCatalog::normalizeLookupLanguageCode(code), expected);
    }

    void resolveLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt_PT") << QLocale(QLocale::Portuguese, QLocale::Portugal) << "pt-PT";
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "pt-BR";
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << "de-AT";
        // The script decides: Hong Kong is not the region in this option's zh-TW speech code, yet
        // the traditional script still leads to zh-Hant.
        QTest::newRow("Hant with a country")
            << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong) << "zh-Hant";
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << "zh-Hans";
        QTest::newRow("Bokmål") << QLocale(QLocale::NorwegianBokmal, QLocale::Norway) << "no";
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << "es-419";
        // Country unknown to the catalogue: the language alone.
        QTest::newRow("fr_CA") << QLocale(QLocale::French, QLocale::Canada) << "fr";
        // The C locale names no real language, so it takes the same default as an unknown code.
        QTest::newRow("C locale") << QLocale::c() << "pt-PT";
    }

    void resolveLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(PosLocaleCatalog::resolveLocale(locale).code, expected);
    }

    void supportedLocalesAreUniqueAndInOrder()
    {
        const QList<QLocale> locales = PosLocaleCatalog::supportedLocales();
        QVERIFY(locales.size() > 40);
        QCOMPARE(locales.first(), PosLocaleCatalog::options().first().locale);
        for (qsizetype i = 0; i < locales.size(); ++i) {
            // indexOf returns the first match, so a repeated locale gives an index below i. With
            // the same locale at 3 and 7, the check at i = 7 would see 3 and fail.
            QCOMPARE(locales.indexOf(locales.at(i)), i);
        }
    }

    // Codes from a sign-in session. Portuguese and English gain a region, ES and FR become the
    // bare "es" and "fr", and an unknown or empty code falls back to en-GB, not to the catalogue's
    // pt-PT.
    void useAccessLanguageCode_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PT") << "PT" << "pt-PT";
        QTest::newRow("br with blanks") << "  br " << "pt-BR";
        QTest::newRow("GB") << "GB" << "en-GB";
        QTest::newRow("US") << "US" << "en-US";
        QTest::newRow("ES") << "ES" << "es";
        QTest::newRow("FR") << "FR" << "fr";
        QTest::newRow("ZZ") << "ZZ" << "en-GB";
        QTest::newRow("empty") << "" << "en-GB";
    }

    void useAccessLanguageCode()
    {
        QFETCH(QString, session);
        QFETCH(QString, expected);
        // The spy counts only signals sent after it is made, so it has to exist before the call.
        // The reset done by the previous cleanup is not counted.
        QSignalSpy spy(&PosLocaleController::instance(), &PosLocaleController::changed);
        PosLocaleController::useAccessLanguageCode(session);
        QCOMPARE(PosLocaleController::configuredCode(), OptionalCode(expected));
        QCOMPARE(spy.count(), 1);
    }

    void controllerNotifiesOnlyOnChange()
    {
        QSignalSpy spy(&PosLocaleController::instance(), &PosLocaleController::changed);
        // Relies on cleanup having cleared the choice made by the rows before. An empty optional
        // means that the device's language is followed.
        QCOMPARE(PosLocaleController::configuredCode(), OptionalCode());
        PosLocaleController::useConfiguredCode(QStringLiteral("de_at"));
        QCOMPARE(PosLocaleController::configuredCode(), OptionalCode(QStringLiteral("de-AT")));
        // Another spelling of the same choice: it normalises to de-AT, equals the current code and
        // must not signal again.
        PosLocaleController::useConfiguredCode(QStringLiteral("DE-AT"));
        QCOMPARE(spy.count(), 1);
        // An unknown choice still lands on an option.
        PosLocaleController::useConfiguredCode(QStringLiteral("fr-CA"));
        QCOMPARE(PosLocaleController::configuredCode(), OptionalCode(QStringLiteral("pt-PT")));
        PosLocaleController::followDevice();
        QCOMPARE(PosLocaleController::configuredCode(), OptionalCode());
        // The three signals: none to de-AT, de-AT to pt-PT through the unknown fr-CA, and pt-PT
        // back to none. The repeated DE-AT adds nothing.
        QCOMPARE(spy.count(), 3);
    }

    // The document code and the e-mail code are separate: Galician is GL on the document but ES
    // for e-mail, Dutch is NL but GB. The enum travels as an int column and is cast back in the
    // test.
    void documentLanguages_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("localeKey");
        QTest::addColumn<QString>("email");
        QTest::newRow("ptPt") << int(PosDocumentLanguage::ptPt) << "Português (Portugal)" << "PT" << "pt_PT" << "PT";
        QTest::newRow("ptBr") << int(PosDocumentLanguage::ptBr) << "Português (Brasil)" << "BR" << "pt_BR" << "BR";
        QTest::newRow("glEs") << int(PosDocumentLanguage::glEs) << "Galego (Espanha)" << "GL" << "gl_ES" << "ES";
        QTest::newRow("euEs") << int(PosDocumentLanguage::euEs) << "Basco (Espanha)" << "EU" << "eu_ES" << "ES";
        QTest::newRow("enUs") << int(PosDocumentLanguage::enUs) << "Inglês (Estados Unidos)" << "GB" << "en_US" << "GB";
        QTest::newRow("itCh") << int(PosDocumentLanguage::itCh) << "Italiano (Suíça)" << "IT" << "it_CH" << "IT";
        QTest::newRow("nlNl") << int(PosDocumentLanguage::nlNl) << "Holandês (Países Baixos)" << "NL" << "nl_NL" << "GB";
        QTest::newRow("frBe") << int(PosDocumentLanguage::frBe) << "Francês (Bélgica)" << "FR" << "fr_BE" << "FR";
        QTest::newRow("gaIe") << int(PosDocumentLanguage::gaIe) << "Irlandês (Irlanda)" << "GA" << "ga_IE" << "GB";
        QTest::newRow("deAt") << int(PosDocumentLanguage::deAt) << "Alemão (Áustria)" << "DE" << "de_AT" << "DE";
    }

    void documentLanguages()
    {
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, code);
        QFETCH(QString, localeKey);
        QFETCH(QString, email);
        const PosDocumentLanguage language(static_cast<PosDocumentLanguage::Value>(value));
        QCOMPARE(language.label(), label);
        QCOMPARE(language.code(), OptionalCode(code));
        QCOMPARE(language.localeKey(), OptionalCode(localeKey));
        QCOMPARE(language.emailLanguageCode(), OptionalCode(email));
        // The language's own e-mail code wins over the one passed in: for itCh the result is IT,
        // not FR. documentLanguageNone covers the case where the argument is used.
        QCOMPARE(language.resolveEmailLanguageCode(QStringLiteral(" FR ")), email);
    }

    void documentLanguageNone()
    {
        const QList<PosDocumentLanguage> values = PosDocumentLanguage::values();
        // The value "none" and 19 languages. The first and last are pinned too, so the order of
        // the list matters.
        QCOMPARE(values.size(), 20);
        QCOMPARE(values.first(), PosDocumentLanguage(PosDocumentLanguage::none));
        QCOMPARE(values.last(), PosDocumentLanguage(PosDocumentLanguage::deAt));
        // A default-made value is "none": it has a label to show but no locale, code or e-mail
        // code.
        const PosDocumentLanguage none;
        QCOMPARE(none.label(), QStringLiteral("Nenhuma"));
        QVERIFY(!none.locale());
        QVERIFY(!none.code());
        QVERIFY(!none.emailLanguageCode());
        // With no language of its own the argument is used, trimmed: " BR " gives "BR".
        QCOMPARE(none.resolveEmailLanguageCode(QStringLiteral(" BR ")), QStringLiteral("BR"));
    }
};

QTEST_MAIN(TestPosLocaleCatalog)
#include "tst_pos_locale_catalog.moc"
