#include "core/texts/pos_built_in_texts.h"
#include "deployment.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QSet<QString> placeholdersOf(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
    QSet<QString> out;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        out.insert(it.next().captured());
    }
    return out;
}

QStringList split(const char *codes)
{
    return QString::fromLatin1(codes).split(QLatin1Char(' '));
}

} // namespace

class TestPosBuiltInTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionInvariants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("baseCode");
        QTest::addColumn<int>("keyCount");
        QTest::addColumn<QStringList>("codes");
        // One row per language: its codes, which must share one map.
        QTest::addColumn<QList<QStringList>>("languages");

        const QStringList textCodes = split("pt pt_PT pt_BR es es_ES es_419 ca ca_ES gl gl_ES eu eu_ES fr fr_FR fr_CH "
                                            "fr_BE it it_IT it_CH en en_GB en_US de de_DE de_CH de_AT ga ga_IE nl "
                                            "nl_NL nl_BE");
        const QList<QStringList> textLanguages = {split("pt pt_PT"), split("fr fr_FR fr_CH fr_BE"),
                                                  split("it it_IT it_CH"), split("en en_GB en_US"),
                                                  split("de de_DE de_CH de_AT"), split("ga ga_IE"),
                                                  split("nl nl_NL nl_BE"), split("ca ca_ES")};
        // 52 keys, and seven of the sign-in screen's own: its user hint, connection, test
        // button, password eye and the two empty-field messages; then the keyring that refused.
        QTest::newRow("login") << "login" << "pt_PT" << 62 << textCodes
                               << (textLanguages + QList<QStringList>{split("es es_ES")});
        // 101 keys of the settings page, five about stores that fail or are missing, the line
        // that every connection is encrypted, and the title of the point of sale's settings; then
        // the PIN protection that needs a keyring.
        QTest::newRow("config") << "config" << "pt" << 109
                                << split("pt pt_PT pt_BR es es_ES es_419 ca ca_ES gl gl_ES eu eu_ES fr it en de ga nl")
                                << QList<QStringList>{split("pt pt_PT"), split("es es_ES es_419"), split("gl gl_ES")};
        // 451 keys of the interface plus "edit", "keptOnServer", the four of a pending close sent
        // again, five of the close and the saved PDF, 37 of the assistant page, the sentence
        // for a server that cannot be reached, and the pattern of a required field; then 35 of
        // screens that wrote their own: the entry terminal's close key, three of the pagers, two
        // label patterns, five of the point of sale's frame, nineteen of the assistant (topics,
        // chart, service failures), two of the value-list dialog and three of the print preview;
        // then eleven of the sale screen's notices, the table selector's registration and the
        // history's preview; then the office preview's PDF that takes too long to open, and a
        // device service that failed; then the PDF that takes too long to open for printing, and
        // the preview's PDF past its size limit; then 44 that code wrote in Portuguese: 25
        // refusals of the field rules and the document line's amounts, eight of the agenda
        // editor and its screen, nine of the print preview, the print addresses and the PDF
        // printer with the save dialog's title, and two of the catalogue panels without a request;
        // then five more that code wrote in Portuguese: three of the agenda's captions and two of
        // the mail client's failures; then the refusal of a tax number named by another
        // country's word; then the amount discount above the total and the table number that
        // is no whole number; then four of the till's closes: one already issued, one that could
        // not be kept, one freed, and the damaged record; then the unlock pattern's refusal.
        QTest::newRow("ui") << "ui" << "pt" << 708 << textCodes
                            << (textLanguages + QList<QStringList>{split("es es_ES es_419")});
        QTest::newRow("locale labels") << "locale_labels" << "pt" << 20
                                       << split("pt es ca gl eu fr it en de ga nl") << QList<QStringList>{};
    }

    void sectionInvariants()
    {
        QFETCH(QString, name);
        QFETCH(QString, baseCode);
        QFETCH(int, keyCount);
        QFETCH(QStringList, codes);
        QFETCH(QList<QStringList>, languages);

        // The data files as shipped; the loaded tables only differ by deployment values.
        const PosTextTable table = PosBuiltInTexts::rawTable(name);
        QStringList actualCodes = table.codes();
        actualCodes.sort();
        codes.sort();
        QCOMPARE(actualCodes, codes);
        const PosTextMap *base = table.map(baseCode);
        QVERIFY(base);
        QCOMPARE(base->keys.size(), keyCount);
        QCOMPARE(QSet<QString>(base->keys.cbegin(), base->keys.cend()).size(), keyCount);

        for (const QString &code : codes) {
            const PosTextMap *map = table.map(code);
            QVERIFY2(map, qPrintable(code));
            // Same keys, in the base's order: no language adds or lacks one.
            QCOMPARE(map->keys, base->keys);
            for (const QString &key : base->keys) {
                QVERIFY2(!map->texts.value(key).isEmpty(), qPrintable(code + QLatin1Char('/') + key));
                QVERIFY2(placeholdersOf(map->texts.value(key)) == placeholdersOf(base->texts.value(key)),
                         qPrintable(code + QLatin1Char('/') + key));
            }
        }
        for (const QStringList &language : languages) {
            for (const QString &code : language) {
                QVERIFY2(table.map(code) == table.map(language.first()), qPrintable(code));
            }
        }
        // A key outside the section, and a code outside it, give none.
        QVERIFY(!base->text(QStringLiteral("noSuchKey")));
        QVERIFY(!table.map(QStringLiteral("pt-PT")));
        QVERIFY(!table.map(QStringLiteral("az")));
    }

    void derivedMapsKeepTheirParentsTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("login passwordHint en") << "login" << "en_US" << "passwordHint" << "********";
        QTest::newRow("login passwordHint nl") << "login" << "nl_BE" << "passwordHint" << "********";
        QTest::newRow("login pt_BR unset") << "login" << "pt_BR" << "settings" << "Configurações";
        QTest::newRow("login es_419 own") << "login" << "es_419" << "manualTicket"
                                          << "Confirme comprobante o cupón e imprima.";
        QTest::newRow("login en") << "login" << "en_GB" << "serverError" << "Error processing server response";
        QTest::newRow("login updateDownloading")
            << "login" << "pt" << "updateDownloading" << "Nova versão {version}. A descarregar{percent}";
        QTest::newRow("config pt_BR unset") << "config" << "pt_BR" << "title" << "Configuração inicial";
        QTest::newRow("config terminal4 pt") << "config" << "pt" << "terminal4" << "POS 4 POS 3 só inserção";
        QTest::newRow("config terminal4 en") << "config" << "en" << "terminal4" << "POS 4: POS 3 entry only";
        QTest::newRow("config scale") << "config" << "en" << "scaleProtocolGenericAsciiRequest"
                                      << "Generic ASCII request";
        QTest::newRow("ui keypad mended") << "ui" << "pt_PT" << "keypad" << "Teclado";
        QTest::newRow("ui execute") << "ui" << "pt" << "execute" << "Efectua";
        QTest::newRow("ui description mended") << "ui" << "pt" << "description" << "Descrição";
        QTest::newRow("ui colour mended") << "ui" << "en" << "color" << "Colour";
        QTest::newRow("ui pt quick in Portuguese") << "ui" << "pt_PT" << "quick" << "Rápido";
        QTest::newRow("ui pt-BR quick in Portuguese") << "ui" << "pt_BR" << "quick" << "Rápido";
        QTest::newRow("ui en keeps quick") << "ui" << "en" << "quick" << "Quick";
        QTest::newRow("ui en_GB quick") << "ui" << "en_GB" << "quick" << "Quick";
        QTest::newRow("ui edit pt") << "ui" << "pt" << "edit" << "Alterar";
        QTest::newRow("ui edit en") << "ui" << "en_US" << "edit" << "Edit";
        QTest::newRow("ui de own") << "ui" << "de_AT" << "back" << "Zurück";
        QTest::newRow("ui it own") << "ui" << "it_CH" << "back" << "Indietro";
        QTest::newRow("ui payment") << "ui" << "pt" << "addTicketPaymentFailed"
                                    << "Não foi possível adicionar o pagamento {payment}. {response}";
        QTest::newRow("labels pt") << "locale_labels" << "pt" << "nl-nk" << "Holandês (Países Baixos)";
        QTest::newRow("labels ga") << "locale_labels" << "ga" << "ei-ie" << "Gaeilge (Éire)";
    }

    void derivedMapsKeepTheirParentsTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const PosTextTable table = PosBuiltInTexts::rawTable(name);
        QVERIFY(table.map(code));
        QCOMPARE(table.map(code)->text(key), std::optional<QString>(text));
    }

    // Words that mean something else at a till, and one term per thing in each language.
    void tillWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
                QTest::newRow("gl table preview") << "ui" << "gl" << "forecast" << "Preconta";
        QTest::newRow("ca order card") << "ui" << "ca" << "command" << "Comanda";
        QTest::newRow("ca partial issue") << "ui" << "ca" << "partialIssue" << "Emissió parcial · {reference}";
        QTest::newRow("eu amount due") << "ui" << "eu" << "missing" << "Ordaintzeke";
        QTest::newRow("eu subtotal") << "ui" << "eu" << "subtotal" << "Azpitotala";
        QTest::newRow("de region") << "ui" << "de_AT" << "state" << "Bundesland/Region";
        QTest::newRow("de one tax id term") << "ui" << "de" << "taxIdInvalid" << "Ungültige USt-IdNr.";
        QTest::newRow("de delete all") << "ui" << "de" << "deleteAllShort" << "Alle entf.";
        QTest::newRow("nl region") << "ui" << "nl" << "state" << "Provincie/staat";
        QTest::newRow("nl settings") << "config" << "nl" << "enterPinTitle" << "Pincode van de instellingen";
        QTest::newRow("ga stop") << "ui" << "ga" << "stop" << "Stad";
        QTest::newRow("ga one discount word") << "ui" << "ga" << "discounts" << "Lacáistí";
        QTest::newRow("it amount due") << "ui" << "it" << "missing" << "Residuo";
                QTest::newRow("fr waiter entry") << "ui" << "fr" << "newEntry" << "Nouvelle saisie";
        QTest::newRow("fr question mark") << "ui" << "fr_BE" << "deleteAllQuestion" << QStringLiteral("Tout supprimer\u00a0?");
        QTest::newRow("fr order card") << "config" << "fr" << "terminal3" << "POS 3 par carte ou bon";
        // Words that fit their buttons and say one thing each.
        QTest::newRow("es pre-bill") << "ui" << "es" << "forecast" << "Precuenta";
        QTest::newRow("ca pre-bill") << "ui" << "ca" << "forecast" << "Precompte";
        QTest::newRow("eu order card apart from the card payment") << "ui" << "eu" << "command" << "Esk.-txart.";
        QTest::newRow("de consignment note") << "ui" << "de" << "transportGuideShort" << "Frachtbrief";
        QTest::newRow("de delivery note apart") << "ui" << "de" << "deliveryNoteShort" << "Liefersch.";
        QTest::newRow("de settings PIN") << "config" << "de" << "pinStateUnreadable"
                                         << "Die Einstellungs-PIN konnte auf diesem Gerät nicht gelesen werden.";
        QTest::newRow("fr one tax id term") << "ui" << "fr" << "taxIdValidated" << "Numéro de TVA validé.";
        QTest::newRow("fr waiter entry done") << "ui" << "fr" << "entryFinalized" << "Saisie terminée.";
        QTest::newRow("it tax id as tills print it") << "ui" << "it" << "taxId" << "C.F./P.IVA";
        QTest::newRow("en registration in English") << "ui" << "en_US" << "stateRegistration" << "State registration";
        QTest::newRow("it region, not the country") << "ui" << "it" << "state" << "Provincia/Regione";
        QTest::newRow("pt-BR saves") << "config" << "pt_BR" << "storeFailed"
                                     << "Não foi possível salvar a configuração neste aparelho. Nada foi alterado; tente novamente.";
        QTest::newRow("pt-BR e-mail failed") << "ui" << "pt_BR" << "emailFailed" << "Falha ao enviar e-mail: {error}";
        QTest::newRow("pt-BR e-mail send") << "ui" << "pt_BR" << "sendDocumentEmail" << "Enviar documento por e-mail";
        QTest::newRow("pt-BR login") << "login" << "pt_BR" << "keyringUnavailable"
                                     << "Os logins não podem ser salvos: o chaveiro do sistema não está disponível.";
    }

    void tillWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const PosTextTable table = PosBuiltInTexts::rawTable(name);
        QVERIFY(table.map(code));
        QCOMPARE(table.map(code)->text(key), std::optional<QString>(text));
    }

    // A cashier reads sentences: no back-end action ("POS.Tables", "Pos.Report") or service
    // name ("Soap_Jq") in any text of any language.
    void noTextNamesAnInternalAction()
    {
        static const QRegularExpression internalName(QStringLiteral("\\b(POS|Pos)\\.[A-Z]|Soap_Jq"));
        for (const QString &name : {QStringLiteral("ui"), QStringLiteral("config"), QStringLiteral("login")}) {
            const PosTextTable table = PosBuiltInTexts::rawTable(name);
            for (const QString &code : table.codes()) {
                const PosTextMap &map = *table.map(code);
                for (auto it = map.texts.cbegin(); it != map.texts.cend(); ++it) {
                    const QString where = name + QLatin1Char('/') + code + QLatin1Char('/') + it.key();
                    QVERIFY2(!internalName.match(it.value()).hasMatch(), qPrintable(where + QStringLiteral(": ") + it.value()));
                }
            }
        }
    }

    // French sets a no-break space before ":", ";", "?" and "!" and quotes with « »; German
    // quotes with „ “. A plain space there would let the sign wrap onto a line of its own.
    void typographyOfFrenchAndGerman()
    {
        static const QRegularExpression plainSpaceBeforeSign(QStringLiteral(" [:;?!]"));
        for (const QString &name : {QStringLiteral("ui"), QStringLiteral("config"), QStringLiteral("login")}) {
            const PosTextTable table = PosBuiltInTexts::rawTable(name);
            for (const QString &code : {QStringLiteral("fr"), QStringLiteral("de")}) {
                const PosTextMap *map = table.map(code);
                QVERIFY(map);
                for (const QString &key : map->keys) {
                    const QString text = map->texts.value(key);
                    const QString where = name + QLatin1Char('/') + code + QLatin1Char('/') + key;
                    QVERIFY2(!text.contains(QLatin1Char('"')), qPrintable(where));
                    if (code == QLatin1String("fr")) {
                        QVERIFY2(!plainSpaceBeforeSign.match(text).hasMatch(), qPrintable(where));
                    }
                }
            }
        }
    }

    void spanishVariantsDifferOnlyInManualTicket()
    {
        const PosTextTable &login = PosBuiltInTexts::login();
        const PosTextMap *es = login.map(QStringLiteral("es"));
        const PosTextMap *latam = login.map(QStringLiteral("es_419"));
        QVERIFY(es && latam && es != latam);
        QCOMPARE(login.map(QStringLiteral("es_ES")), es);
        for (const QString &key : es->keys) {
            if (key == QLatin1String("manualTicket")) {
                QVERIFY(es->text(key) != latam->text(key));
            } else {
                QCOMPARE(es->text(key), latam->text(key));
            }
        }
    }

    void demonstrationTextsNameTheUserButNeverThePassword()
    {
        const QString user = QString::fromUtf8(Deployment::demoUser);
        const QString password = QString::fromUtf8(Deployment::demoPassword);
        const QList<std::pair<const PosTextTable *, QString>> keys = {
            {&PosBuiltInTexts::login(), QStringLiteral("demoAccess")},
            {&PosBuiltInTexts::login(), QStringLiteral("manualLoginBody")},
            {&PosBuiltInTexts::config(), QStringLiteral("testCountryHelp")},
        };
        for (const auto &[table, key] : keys) {
            for (const QString &code : table->codes()) {
                const QString text = table->map(code)->text(key).value_or(QString());
                QVERIFY2(text.contains(user), qPrintable(code + QLatin1Char('/') + key));
                QVERIFY(!text.contains(QLatin1Char('{')));
                // A password spelt like the user name (a local back end's sample) cannot be told apart.
                if (!password.isEmpty() && !user.contains(password)) {
                    QVERIFY(!text.contains(password));
                }
            }
        }
        QVERIFY(!PosBuiltInTexts::login().map(QStringLiteral("pt"))->text(QStringLiteral("manualApiBody"))->contains(
            QLatin1Char('{')));
    }

    void malformedTableDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{maps");
        QTest::newRow("no maps") << QByteArray("{}");
        QTest::newRow("unknown parent") << QByteArray(R"({"maps":[{"id":"a","parent":"b","codes":["x"]}]})");
        QTest::newRow("number text") << QByteArray(R"({"maps":[{"id":"a","codes":["x"],"texts":{"k":1}}]})");
        QTest::newRow("no codes") << QByteArray(R"({"maps":[{"id":"a"}]})");
    }

    void malformedTableDataIsRefused()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PosTextTable::fromJson(json));
    }

    void derivedMapCopiesParentInOrderAndKeepsPositions()
    {
        const PosTextTable table = PosTextTable::fromJson(R"({"maps":[
            {"id":"base","codes":["pt","pt_PT"],"texts":{"a":"A","b":"B","c":"C"}},
            {"id":"en","parent":"base","codes":["en"],"texts":{"b":"Bee"}},
            {"id":"de","parent":"en","codes":["de"],"texts":{"c":"Zeh"}}]})");
        const PosTextMap *de = table.map(QStringLiteral("de"));
        QCOMPARE(de->keys, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(de->text(QStringLiteral("b")), std::optional<QString>(QStringLiteral("Bee")));
        QCOMPARE(de->text(QStringLiteral("c")), std::optional<QString>(QStringLiteral("Zeh")));
        // A child's texts never leak into its parent.
        QCOMPARE(table.map(QStringLiteral("en"))->text(QStringLiteral("c")), std::optional<QString>(QStringLiteral("C")));
        QCOMPARE(table.map(QStringLiteral("pt_PT"))->text(QStringLiteral("b")),
                 std::optional<QString>(QStringLiteral("B")));
    }
};

QTEST_MAIN(TestPosBuiltInTexts)
#include "tst_pos_built_in_texts.moc"
