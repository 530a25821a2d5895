/*
 * Compares the built-in login, config and ui text tables with the JSON resources that describe the
 * same maps. The tests look up sample texts by language code, follow each map to its parent, and
 * search the listed languages for texts still equal to the Portuguese ones. Raw JSON tells which
 * texts a map holds itself, while the table gives the text after inheritance, so most checks need
 * both. The language choice is set through PosLocaleController without an object of the test's
 * own, which is why cleanup() hands it back to the device after each run.
 */
#include "core/texts/pos_built_in_texts.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {

// The maps of a data file as written: id -> the map's own entry (parent, codes, own texts).
QHash<QString, QJsonObject> builtInLanguagesMaps(const QString &name)
{
    // The ":/" prefix reads from the Qt resources, so "login" opens :/assets/texts/login.json as
    // linked into the test program.
    QFile file(QStringLiteral(":/assets/texts/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // Stops the whole run, because QVERIFY returns without a value and so cannot be used in a
        // function that returns a hash.
        qFatal("missing data file %s", qPrintable(name));
    }
    QHash<QString, QJsonObject> out;
    // Broken JSON is not reported here: it gives an empty object and so an empty hash, which
    // callers notice when they look for an id.
    const QJsonArray maps = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("maps")).toArray();
    for (const QJsonValue &map : maps) {
        out.insert(map.toObject().value(QStringLiteral("id")).toString(), map.toObject());
    }
    return out;
}

// Skipping empty parts makes "" an empty list instead of a list holding one empty key. Long lists
// are written as adjacent literals, so each piece but the last must end in a space, or the keys on
// either side of the join fuse into one.
QStringList builtInLanguagesSplit(const char *words)
{
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Texts that are rightly the same as the Portuguese one in every language: brand and format
// names, codes, numbers.
const QSet<QString> &builtInLanguagesUniversal()
{
    // Built on the first call and kept, since the check below asks for it inside a loop over keys.
    static const QSet<QString> keys = [] {
        const QStringList list = builtInLanguagesSplit(
            "passwordHint pin pdf visa top10 scaleProtocolToledoPrix scaleProtocolUrano scaleProtocolFilizola "
            "scaleProtocolCas scaleProtocolEpelsa scaleProtocolDibal scaleProtocolBizerba scaleProtocolMettlerToledo "
            "scaleProtocolAveryBerkel requiredField labelValue labelColon");
        // Both iterators must belong to the same list, hence the named local instead of two calls
        // to the split.
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return keys;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with the suffix _data adds.
// QFETCH finds a column by name and type, so renaming or retyping one means changing both slots.
class TestPosBuiltInLanguages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row even if a check failed. A failing QCOMPARE leaves its test at once, so a
    // reset at the end of the test would be skipped and the chosen language would leak into the
    // next one.
    void cleanup() { PosLocaleController::followDevice(); }

    void chosenLanguageShowsItsTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Plain literals streamed into a QString column are read as UTF-8, which keeps the
        // accented texts below intact.
        QTest::newRow("de-AT login") << "de-AT" << "login" << "connectionError" << "Verbindung zum Server fehlgeschlagen";
        QTest::newRow("de-AT config") << "de-AT" << "config" << "security" << "Sicherheit";
        QTest::newRow("de-AT ui") << "de-AT" << "ui" << "cash" << "Bargeld";
        QTest::newRow("fr-CH login") << "fr-CH" << "login" << "serverError"
                                     << "Erreur lors du traitement de la réponse du serveur";
        QTest::newRow("fr-CH config") << "fr-CH" << "config" << "printer" << "Imprimante";
        QTest::newRow("fr-CH ui") << "fr-CH" << "ui" << "close" << "Fermer";
        QTest::newRow("ca login") << "ca" << "login" << "badLogin" << "ID o PIN incorrectes";
        QTest::newRow("ca config") << "ca" << "config" << "changePin" << "Canvia el PIN";
        QTest::newRow("ca ui") << "ca" << "ui" << "table" << "Taula";
        QTest::newRow("pt-BR login") << "pt-BR" << "login" << "password" << "Senha";
        QTest::newRow("pt-BR config") << "pt-BR" << "config" << "saveEnter" << "Salvar e entrar";
        QTest::newRow("pt-BR ui") << "pt-BR" << "ui" << "mobile" << "Celular";
        // The ui map of pt-BR derives from the Portuguese base, so a key may keep the base text:
        // "Mesa" here, beside its own "Celular" above.
        QTest::newRow("pt-BR keeps the base") << "pt-BR" << "ui" << "table" << "Mesa";
        QTest::newRow("es-419 login own") << "es-419" << "login" << "manualTicket"
                                          << "Confirme comprobante o cupón e imprima.";
        // With the row before it, this covers both sides of inheritance: es-419 has its own
        // manualTicket in the login map but takes password from the map for Spain.
        QTest::newRow("es-419 login from es") << "es-419" << "login" << "password" << "Contraseña";
        QTest::newRow("es-419 config") << "es-419" << "config" << "addApi" << "Añadir API";
        QTest::newRow("es-419 ui") << "es-419" << "ui" << "cash" << "Efectivo";
        QTest::newRow("it-CH ui") << "it-CH" << "ui" << "back" << "Indietro";
        QTest::newRow("nl-BE ui") << "nl-BE" << "ui" << "invoice" << "Factuur";
        QTest::newRow("ga-IE login") << "ga-IE" << "login" << "badLogin" << "ID nó PIN mícheart";
        QTest::newRow("eu config") << "eu" << "config" << "printer" << "Inprimagailua";
        QTest::newRow("gl ui") << "gl" << "ui" << "close" << "Pechar";
    }

    void chosenLanguageShowsItsTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const auto shown = [&](const PosText &texts) {
            // Whatever is neither login nor config is read as ui, so a new section needs a branch
            // here as well as rows.
            return section == QLatin1String("login")    ? texts.value(key)
                   : section == QLatin1String("config") ? texts.config(key)
                                                        : texts.ui(key);
        };
        // Without a screen (error texts), and as the operator's choice on a screen of another locale.
        QCOMPARE(shown(PosText::fromCode(code)), text);
        PosLocaleController::useConfiguredCode(code);
        QWidget screen;
        // No row is for English, so a lookup that followed the widget's locale instead of the
        // configured code would show a text other than the expected one.
        screen.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(shown(PosText::of(&screen)), text);
    }

    void placeholdersAreFilledInEveryLanguage()
    {
        const PosText::Values values = {{QStringLiteral("payment"), QStringLiteral("MB")},
                                        {QStringLiteral("response"), QStringLiteral("busy")}};
        // Values are filled in by name, not by position: German puts the payment after its noun
        // ("Die Zahlung MB"), Basque before it ("MB ordainketa").
        QCOMPARE(PosText::fromCode(QStringLiteral("de-AT")).ui(QStringLiteral("addTicketPaymentFailed"), values),
                 QStringLiteral("Die Zahlung MB konnte nicht hinzugefügt werden. busy"));
        QCOMPARE(PosText::fromCode(QStringLiteral("eu")).ui(QStringLiteral("addTicketPaymentFailed"), values),
                 QStringLiteral("Ezin izan da MB ordainketa gehitu. busy"));
    }

    void derivedMapsFollowTheirParents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // Empty: a complete map of its own.
        QTest::addColumn<QString>("parent");
        // Ids such as "it" occur in several files, so the file name goes into the row's tag to
        // tell "login it" from "ui it".
        const auto row = [](const char *name, const char *id, const char *parent) {
            QTest::addRow("%s %s", name, id) << QString::fromLatin1(name) << QString::fromLatin1(id)
                                             << QString::fromLatin1(parent);
        };
        for (const char *id : {"ptBr", "esEs", "fr", "it", "en", "de", "ga", "nl"}) {
            row("login", id, "base");
        }
        // A chain of two steps: a login key missing from esLatam is looked for in esEs and then in
        // base.
        row("login", "esLatam", "esEs");
        for (const char *id : {"ca", "gl", "eu"}) {
            row("login", id, "");
        }
        row("config", "ptBr", "base");
        // In config only ptBr derives from another map; these ten must hold each of their texts
        // themselves.
        for (const char *id : {"en", "es", "ca", "gl", "eu", "fr", "it", "de", "ga", "nl"}) {
            row("config", id, "");
        }
        for (const char *id : {"ptBr", "es", "fr", "en"}) {
            row("ui", id, "base");
        }
        // The ui map is where parents are themselves derived: it goes through fr to base, de, ga
        // and nl through en, and ca, gl and eu through es. A changed text in fr, en or es
        // therefore also shows in the languages below it, wherever they have no text of their own.
        row("ui", "it", "fr");
        for (const char *id : {"de", "ga", "nl"}) {
            row("ui", id, "en");
        }
        for (const char *id : {"ca", "gl", "eu"}) {
            row("ui", id, "es");
        }
    }

    // Checks one step of inheritance per row: a key in the map's own texts must show exactly that
    // text, and one that is not must show the parent's. One step is enough, as the parent has its
    // own row: login esLatam is compared with esEs, and the esEs row with base.
    void derivedMapsFollowTheirParents()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, parent);
        const QHash<QString, QJsonObject> maps = builtInLanguagesMaps(name);
        // Needed before the parent check: an unknown id would yield an empty object, whose missing
        // parent reads as "" and would match the rows that expect none.
        QVERIFY(maps.contains(id));
        const QJsonObject entry = maps.value(id);
        QCOMPARE(entry.value(QStringLiteral("parent")).toString(), parent);

        // Held in a local for the whole test, so that the pointers map() returns are not used
        // after their table is gone.
        const PosTextTable table = PosBuiltInTexts::rawTable(name);
        const QJsonObject own = entry.value(QStringLiteral("texts")).toObject();
        // The table is asked by language code while rows and parents use the JSON id, so the first
        // of the entry's codes serves as the way across.
        const PosTextMap *map = table.map(entry.value(QStringLiteral("codes")).toArray().first().toString());
        QVERIFY(map);
        const PosTextMap *parentMap =
            parent.isEmpty() ? nullptr
                             : table.map(maps.value(parent).value(QStringLiteral("codes")).toArray().first().toString());
        for (const QString &key : map->keys) {
            if (own.contains(key)) {
                // Compared as an optional, so a key without a text does not pass for one whose
                // text is empty.
                QCOMPARE(map->text(key), std::optional<QString>(own.value(key).toString()));
            } else {
                // A key the language leaves shows its parent's text; a map of its own leaves none.
                QVERIFY2(parentMap, qPrintable(id + QLatin1Char('/') + key));
                // Relies on the check above, as parentMap is null for a map without a parent.
                QCOMPARE(map->text(key), parentMap->text(key));
            }
        }
    }

    // Follows one key through the chain from Italian to French to base, using a text in which
    // French and Portuguese differ.
    void italianLeavesAKeyToFrench()
    {
        const PosTextTable &ui = PosBuiltInTexts::ui();
        const QString key = QStringLiteral("numberShort");
        // Makes sure the key is still absent from the Italian entry; with a text of its own, the
        // comparisons below would say nothing about inheritance.
        QVERIFY(!builtInLanguagesMaps(QStringLiteral("ui")).value(QStringLiteral("it")).value(QStringLiteral("texts"))
                     .toObject()
                     .contains(key));
        // "N°" can only come from French here, since falling straight through to the base would
        // give "N.º".
        QCOMPARE(ui.map(QStringLiteral("it_CH"))->text(key), std::optional<QString>(QStringLiteral("N°")));
        QCOMPARE(ui.map(QStringLiteral("fr"))->text(key), std::optional<QString>(QStringLiteral("N°")));
        QCOMPARE(ui.map(QStringLiteral("pt"))->text(key), std::optional<QString>(QStringLiteral("N.º")));
        QCOMPARE(PosText::fromCode(QStringLiteral("it-CH")).ui(key), QStringLiteral("N°"));
    }

    void noLanguageShowsAPortugueseText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // Keys whose text is rightly the Portuguese one in this language: words that the two
        // languages share, and what the English map keeps by design.
        QTest::addColumn<QStringList>("shared");
        // Each row holds the table, the language code and the keys allowed to equal the Portuguese
        // text. These codes are passed straight to the table and use an underscore, as in es_419,
        // unlike the hyphenated codes given to PosText.
        const auto builtInLanguagesRow = [](const char *name, const char *code, const char *shared) {
            QTest::addRow("%s %s", name, code) << QString::fromLatin1(name) << QString::fromLatin1(code)
                                               << builtInLanguagesSplit(shared);
        };
        builtInLanguagesRow("login", "es",
            "signIn manualTitle manualOpen biometricCancel");
        builtInLanguagesRow("login", "es_419",
            "signIn manualTitle manualOpen biometricCancel");
        // An empty list is the strictest row: each text must differ from the Portuguese one, apart
        // from the keys that are universal.
        builtInLanguagesRow("login", "ca",
            "");
        builtInLanguagesRow("login", "gl",
            "signIn manualTitle biometricCancel");
        builtInLanguagesRow("login", "eu",
            "");
        builtInLanguagesRow("login", "fr",
            "userHint");
        builtInLanguagesRow("login", "it",
            "userHint");
        builtInLanguagesRow("login", "en",
            "");
        builtInLanguagesRow("login", "de",
            "");
        builtInLanguagesRow("login", "ga",
            "");
        builtInLanguagesRow("login", "nl",
            "");
        builtInLanguagesRow("config", "en",
            "terminalSection terminal stock");
        builtInLanguagesRow("config", "es",
            "deleteApi characters apiServer useHttps voiceAi automaticDevice terminal salesperson confirmPin "
            "confirm testCountryPortugal testCountryBrazil maxCharacters scaleProtocol scaleParityEven");
        builtInLanguagesRow("config", "ca",
            "apiServer printer conversation terminal testCountryPortugal testCountryBrazil scaleWindows");
        // Galician is close to Portuguese, so its lists are long; a key belongs here only if the
        // word is really the same, not because a translation is still to come.
        builtInLanguagesRow("config", "gl",
            "deleteApi apiName characters apiServer useHttps voiceAi conversation voiceAndText textOnly "
            "automaticDevice terminal salesperson biometricMode newPin confirm testCountryPortugal "
            "testCountryBrazil maxCharacters scaleBaudRate scaleParity scaleProtocol scaleParityEven");
        builtInLanguagesRow("config", "eu",
            "");
        builtInLanguagesRow("config", "fr",
            "terminalSection terminal stock");
        builtInLanguagesRow("config", "it",
            "");
        builtInLanguagesRow("config", "de",
            "terminal");
        builtInLanguagesRow("config", "ga",
            "");
        builtInLanguagesRow("config", "nl",
            "terminal");
        builtInLanguagesRow("ui", "es",
            "cancel delete copy print send open save of command keypad referenceShort table total subtotal taxId "
            "transportGuideShort entryGuideShort cheque joinTables seller partial email customer number "
            "reason documentType originalReceipt partialIssue document sendEmail sendDocumentEmail type vat "
            "country contact zipCode addressComplement flash delivery locate openGoogleMaps "
            "copyDocument calculator continue confirm use system voice aiVoice aiSubtitle pos1Subtitle "
            "numericDigits1To6 tables occupiedTables occupied openCommand openEntry ordersPlural "
            "subtotalShort taxIdValidated barcode totalPay historyShort finishEntry entryFinalized order "
            "stop quickVoiceText voiceOrder entrance numberShort postalCode customerSaved useTaxId code "
            "fiscal contacts commercial zone originalDocument aiTitle aiModel aiProgram aiTopic aiModelFast aiModelSlow aiSend aiShowSql aiSqlTitle aiCancel pagePrevious pageNext pageOfPages aiTopicAdmin aiTopicOffice aiTopicCustomers aiTopicTransport filterList savePdfTitle quick");
        builtInLanguagesRow("ui", "ca",
            "of referenceShort total subtotal taxId transportGuideShort entryGuideShort partial "
            "number category vat country calculator system occupied subtotalShort totalPay historyShort "
            "entrance fiscal commercial zone scale aiTitle aiProgram aiTopic command aiTopicAdmin");
        builtInLanguagesRow("ui", "gl",
            "cancel insert delete copy others clear print send open new of command keypad referenceShort tax table "
            "total subtotal discountPercent products taxId name newEntry transportGuideShort entryGuideShort "
            "cheque payment discounts seller partial customer number reason documentType originalReceipt "
            "partialIssue document reportDocument reportPayment reportProduct type country color city "
            "contact locality zipCode addressComplement shortName discount1 discount2 scanBarcode flash "
            "delivery locate openGoogleMaps copyDocument enterNumber calculator continue confirm use system "
            "now voice aiVoice terminals aiSubtitle pos1Subtitle tables occupiedTables occupied openCommand "
            "openEntry ordersPlural newCommand discountPercentAction subtotalShort taxIdValidated barcode "
            "top10Period orderItems paymentMethod accountSummary tableTotal itemsSubtotal orderTotal "
            "enterDocumentType historyShort deleteTemporaryQuestion barcodeReadError order speak "
            "voiceOrderAccountHelp quickVoiceText voiceOrder entrance product scanProduct leaveOpen "
            "sellerHistorySubtitle numberShort postalCode code other fiscal contacts commercial zone aiTitle aiModel aiProgram aiTopic aiModelFast aiModelSlow aiAnswering aiSend aiSqlTitle aiCancel aiTopicAdmin aiTopicOffice aiTopicCustomers aiTopicTransport filterList agendaNameMissing mailSmtpError quick "
            "emailSmtpServerMissing");
        builtInLanguagesRow("ui", "eu",
            "system historyShort aiTitle aiProgram");
        builtInLanguagesRow("ui", "fr",
            "total series flash stock historyShort menu fiscal aiTitle posBarTitle");
        // Italian inherits from French, so a text French shares with Portuguese is shared here too
        // unless Italian has its own. "flash" and "menu" stand in both lists; "total" is only in
        // the French one, so Italian must word it differently.
        builtInLanguagesRow("ui", "it",
            "command name payment paymentTypeShort email customer reason document category type vat "
            "addressComplement flash system systemPos menu zone aiTitle aiTopic aiModelSlow posBarTitle");
        builtInLanguagesRow("ui", "en",
            "valueShort referenceShort total subtotal cheque email flash stock subtotalShort "
            "historyShort menu posBarTitle");
        // Empty although the parent, English, shares twelve texts with Portuguese: German must
        // have its own wording for all twelve, as an inherited one would be reported.
        builtInLanguagesRow("ui", "de",
            "");
        builtInLanguagesRow("ui", "ga",
            "posBarTitle");
        // All three keys are also in the list of English, the parent of this map.
        builtInLanguagesRow("ui", "nl",
            "referenceShort cheque menu");
    }

    // Works in both directions: a text equal to the Portuguese one must be excused by a list, and
    // a key listed as shared must still be equal. Translating a listed key therefore means taking
    // it off the row's list in the same change.
    void noLanguageShowsAPortugueseText()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, shared);
        const PosTextTable table = PosBuiltInTexts::rawTable(name);
        const PosTextMap *base = table.map(QStringLiteral("pt"));
        const PosTextMap *map = table.map(code);
        QVERIFY(base && map);
        // Offending keys are collected first, so that one run names them all instead of stopping
        // at the first.
        QStringList portuguese;
        // Walks the base's keys, not the language's, so that a key the language lacks is found as
        // well.
        for (const QString &key : base->keys) {
            // A missing key yields an empty string, so this catches absent, empty and blank texts
            // alike.
            QVERIFY2(!map->texts.value(key).trimmed().isEmpty(), qPrintable(key));
            // For ui in French, "total" equals the Portuguese text but is on the row's list and
            // passes; a key on neither list is reported.
            if (map->text(key) == base->text(key) && !builtInLanguagesUniversal().contains(key) &&
                !shared.contains(key)) {
                portuguese.append(key);
            }
        }
        QVERIFY2(portuguese.isEmpty(), qPrintable(portuguese.join(QLatin1Char(' '))));
        // The shared list names real keys whose texts are indeed shared, so it cannot go stale.
        for (const QString &key : shared) {
            // If Italian were given another word for "flash", this would fail until the key left
            // the Italian list.
            QVERIFY2(map->text(key) == base->text(key), qPrintable(key));
        }
    }
};

// The screen test creates a QWidget, which needs a QApplication; this macro creates one when Qt
// Widgets is linked. The moc output is included because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_MAIN(TestPosBuiltInLanguages)
#include "tst_pos_built_in_languages.moc"
