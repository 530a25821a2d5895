/*
 * Takes settings from stored record to editable draft and back, and checks what each step keeps,
 * changes or refuses. A ConfigScreenDraft is loaded with fromRecord(), edited through its parts
 * and turned back with toRecord(); comparing it with a freshly loaded draft tells whether anything
 * is unsaved. ConnectionsDraft is also tested alone, for its two input problems and its address
 * preview. Most record-based tests start from twoConnections(), and no state passes from one test
 * to the next.
 */
#include "core/settings/api_connection.h"
#include "platform/data/ordered_json.h"
#include "settings/config_screen_draft.h"

#include <QTest>

#include <optional>

using Problem = std::optional<ConnectionsProblem>;

// The settings page's drafts, built without any widget.
class TestConfigDrafts : public QObject
{
    Q_OBJECT

private:
    // Entries use HTTPS unless told otherwise, which is what lets the twoConnections() record come
    // through a save unchanged.
    static ApiConfiguration api(const char *id, const char *description, const char *server, bool https = true)
    {
        return ApiConfiguration{QString::fromUtf8(id), QString::fromUtf8(description), QString::fromUtf8(server), https};
    }
    // The common starting record. The active connection is the second one, so code that simply
    // took the first would be caught, and the record's server repeats that of the active entry.
    static AppConfig twoConnections()
    {
        AppConfig record;
        record.apiConfigurations = {api("api_1", "Loja", "loja.example:8443"), api("api_2", "Casa", "casa.example")};
        record.activeApiId = QStringLiteral("api_2");
        record.server = QStringLiteral("casa.example");
        record.terminal = PosTerminal::balcao;
        record.printerType = PrinterType::ip;
        record.printerIp = QStringLiteral("10.0.0.9");
        record.scaleComPort = QStringLiteral("/dev/ttyUSB0");
        record.scaleBaudRate = 19200;
        record.aiMode = AiMode::zundo;
        return record;
    }

private Q_SLOTS:
    void connectionProblems_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("server");
        QTest::addColumn<Problem>("descriptionProblem");
        QTest::addColumn<Problem>("serverProblem");
        // An empty optional means the field has no problem. The two fields are judged apart, so
        // one draft can report both, as the last row does.
        const Problem none;
        QTest::newRow("both fine") << "Loja" << "loja.example" << none << none;
        QTest::newRow("blank description") << "   " << "loja.example" << Problem(ConnectionsProblem::descriptionRequired)
                                           << none;
        // The text is 19 characters as typed and 15 once the blanks are gone, so the limit applies
        // to the trimmed description. The next row, at 16, is one too many.
        QTest::newRow("description of 15 characters after trimming")
            << "  123456789012345  " << "loja.example" << none << none;
        QTest::newRow("description of 16 characters") << "1234567890123456" << "loja.example"
                                                       << Problem(ConnectionsProblem::descriptionTooLong) << none;
        QTest::newRow("empty server") << "Loja" << "" << none << Problem(ConnectionsProblem::serverRequired);
        QTest::newRow("http scheme is dropped, not refused") << "Loja" << "http://loja.example" << none << none;
        QTest::newRow("other scheme is refused") << "Loja" << "ftp://loja.example" << none
                                                 << Problem(ConnectionsProblem::serverOnly);
        QTest::newRow("both wrong") << "" << "" << Problem(ConnectionsProblem::descriptionRequired)
                                    << Problem(ConnectionsProblem::serverRequired);
    }

    void connectionProblems()
    {
        QFETCH(QString, description);
        QFETCH(QString, server);
        QFETCH(Problem, descriptionProblem);
        QFETCH(Problem, serverProblem);
        ConnectionsDraft draft;
        draft.description = description;
        draft.server = server;
        QCOMPARE(draft.descriptionProblem(), descriptionProblem);
        QCOMPARE(draft.serverProblem(), serverProblem);
    }

    // The preview is built from whatever was typed: the scheme becomes https, slashes at the end
    // are dropped and the service name is added unless it is already there.
    void previewIsTheStoredAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("preview");
        QTest::newRow("host and port") << "loja.example:8443" << "https://loja.example:8443/service.asmx";
        // Shows three steps at once: http turns into https, the last slash goes, and the service
        // name is not added a second time.
        QTest::newRow("full address with a slash after the service")
            << "http://localhost:8443/service.asmx/" << "https://localhost:8443/service.asmx";
        QTest::newRow("full address") << "https://loja.example/pos/service.asmx" << "https://loja.example/pos/service.asmx";
        QTest::newRow("path with slashes") << "loja.example/pos//" << "https://loja.example/pos/service.asmx";
        // The preview falls back to the default server, although serverProblem() still reports an
        // empty server as required.
        QTest::newRow("empty shows the default server")
            << "" << QStringLiteral("https://%1/service.asmx").arg(ApiConfiguration::defaultServer());
    }

    void previewIsTheStoredAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, preview);
        ConnectionsDraft draft;
        draft.description = QStringLiteral("Loja");
        draft.server = server;
        QCOMPARE(draft.preview(), preview);
        // An empty server is refused by serverProblem(), so for it only the preview is checked.
        if (!server.isEmpty()) {
            // What is stored is reached at exactly the address shown.
            AppConfig record;
            record.apiConfigurations = draft.editedList();
            // Passing through JSON makes the check cover what is written and read back, not just
            // the list in memory.
            const AppConfig stored = AppConfig::fromJson(record.toJson());
            const ApiConfiguration entry = stored.apiConfigurations.constFirst();
            // The connection works out its address by itself from the stored server, so this fails
            // if its rules and those of the preview drift apart.
            QCOMPARE(ApiConnection({entry.id, entry.description, entry.server}).uri().toString(), preview);
        }
    }

    void unsavedChanges_data()
    {
        QTest::addColumn<ConfigScreenDraft>("edited");
        QTest::addColumn<bool>("unsaved");
        // Each row starts from a fresh copy of this draft; without resetting d, the edits of
        // earlier rows would pile up and hide a change that goes unnoticed.
        const ConfigScreenDraft loaded = ConfigScreenDraft::fromRecord(twoConnections(), QString());

        QTest::newRow("nothing touched") << loaded << false;
        ConfigScreenDraft d = loaded;
        d.connections.description = QStringLiteral("Casa 2");
        d.connections.description = QStringLiteral("Casa");
        QTest::newRow("description typed and typed back") << d << false;
        d = loaded;
        // Switching away and back must leave no trace in the draft, neither in the selection nor
        // in the entries.
        d.connections.select(QStringLiteral("api_1"), true);
        d.connections.select(QStringLiteral("api_2"), true);
        QTest::newRow("selection switched and back, entries already over HTTPS") << d << false;
        d = loaded;
        d.connections.select(QStringLiteral("api_1"), true);
        QTest::newRow("another connection selected") << d << true;
        d = loaded;
        d.connections.server = QStringLiteral("casa.example:9000");
        QTest::newRow("server edited") << d << true;
        d = loaded;
        d.terminal.terminal = PosTerminal::varejo;
        QTest::newRow("terminal") << d << true;
        d = loaded;
        d.printer.ip = QStringLiteral("10.0.0.10");
        QTest::newRow("printer address") << d << true;
        d = loaded;
        d.voice.chooseResponseMode(ResponseMode::textOnly);
        QTest::newRow("answers text only") << d << true;
        d = loaded;
        // This counts as a change only because the flag loads as true from a record that does not
        // set it. The same goes for showUpdates below.
        d.security.allowBiometricLogin = false;
        QTest::newRow("biometric sign-in off") << d << true;
        d = loaded;
        d.updates.showUpdates = false;
        QTest::newRow("updates hidden") << d << true;
    }

    void unsavedChanges()
    {
        QFETCH(ConfigScreenDraft, edited);
        QFETCH(bool, unsaved);
        // Loaded anew from an equal record, so the untouched row also proves that two separate
        // loads compare equal.
        const ConfigScreenDraft loaded = ConfigScreenDraft::fromRecord(twoConnections(), QString());
        QCOMPARE(edited != loaded, unsaved);
    }

    // Each row pairs a stored record with what loading and saving it, without any edit, should
    // give. The variable expected is reused, so it must be set again before a row uses it.
    void recordFromDraft_data()
    {
        QTest::addColumn<AppConfig>("stored");
        QTest::addColumn<AppConfig>("expected");

        const AppConfig plain = twoConnections();
        AppConfig expected = plain;
        expected.apiConfigurations = {api("api_1", "Loja", "loja.example:8443"), api("api_2", "Casa", "casa.example")};
        QTest::newRow("a record is saved back unchanged") << plain << expected;

        AppConfig textOnly = plain;
        textOnly.responseMode = ResponseMode::textOnly;
        textOnly.aiResource = AiResource::openai;
        textOnly.inputMode = VoiceInputMode::conversation;
        expected = textOnly;
        // Text-only answers override the stored voice choices: openai with conversation goes in,
        // qev with button comes out.
        expected.aiResource = AiResource::qev;
        expected.inputMode = VoiceInputMode::button;
        QTest::newRow("text only stores QEV by button") << textOnly << expected;

        AppConfig padded = plain;
        padded.scaleComPort = QStringLiteral("  COM3 ");
        padded.printerIp = QStringLiteral(" 10.0.0.9 ");
        expected = padded;
        expected.scaleComPort = QStringLiteral("COM3");
        expected.printerIp = QStringLiteral("10.0.0.9");
        QTest::newRow("scale port and printer address are trimmed") << padded << expected;

        AppConfig plainHttp = plain;
        // Index 1 is api_2, the active connection. Its own flag and the record's flag are both
        // turned off, and both must be on again after the save.
        plainHttp.apiConfigurations[1].useHttps = false;
        plainHttp.useHttps = false;
        expected = plain;
        QTest::newRow("the active connection is saved over HTTPS") << plainHttp << expected;

        AppConfig unlisted = plain;
        unlisted.bluetoothPrinterMac = QStringLiteral("00:11:22:33:44:55");
        unlisted.bluetoothPrinterName = QStringLiteral("TM-20");
        QTest::newRow("the printer name stays with its address") << unlisted << unlisted;
    }

    void recordFromDraft()
    {
        QFETCH(AppConfig, stored);
        QFETCH(AppConfig, expected);
        // Nothing is edited in between, so a difference comes from the conversion itself. A field
        // needs its own line below to be compared.
        const AppConfig saved = ConfigScreenDraft::fromRecord(stored, QString()).toRecord();
        QCOMPARE(saved.apiConfigurations, expected.apiConfigurations);
        QCOMPARE(saved.activeApiId, expected.activeApiId);
        // Compared with a fixed true, since saving turns HTTPS on whatever the stored record said.
        QCOMPARE(saved.useHttps, true);
        QCOMPARE(saved.aiResource, expected.aiResource);
        QCOMPARE(saved.inputMode, expected.inputMode);
        QCOMPARE(saved.scaleComPort, expected.scaleComPort);
        QCOMPARE(saved.printerIp, expected.printerIp);
        QCOMPARE(saved.bluetoothPrinterName, expected.bluetoothPrinterName);
        QCOMPARE(saved.scaleBaudRate, expected.scaleBaudRate);
        QCOMPARE(saved.terminal, expected.terminal);
    }

    void defaultsWithoutARecord_data()
    {
        QTest::addColumn<QString>("deviceCountry");
        QTest::addColumn<TestCountry>("country");
        QTest::newRow("Brazilian device") << "BR" << TestCountry::brazil;
        QTest::newRow("Portuguese device") << "PT" << TestCountry::portugal;
        // An empty region is treated as Portugal.
        QTest::newRow("device without a region") << "" << TestCountry::portugal;
    }

    void defaultsWithoutARecord()
    {
        QFETCH(QString, deviceCountry);
        QFETCH(TestCountry, country);
        // With no record to load, the draft fills itself with defaults, and the device's country
        // decides the test country.
        const AppConfig saved = ConfigScreenDraft::fromRecord(std::nullopt, deviceCountry).toRecord();
        QCOMPARE(saved.apiConfigurations.size(), 1);
        // Wrapped in an optional to match the type of the field it is compared with.
        QCOMPARE(saved.activeApiId, std::optional<QString>(QStringLiteral("api_1")));
        QCOMPARE(saved.server, ApiConfiguration::defaultServer());
        QCOMPARE(saved.testCountry, country);
        QCOMPARE(saved.terminal, PosTerminal::restaurante);
        // Stays pt-PT for the Brazilian device too; the country does not change the speech locale.
        QCOMPARE(saved.speechLocale, QStringLiteral("pt-PT"));
        // The defaults alone must make a complete record, before the user has typed anything.
        QVERIFY(saved.isComplete());
    }
};

// Runs with a core application only, so a draft that came to need a widget would abort the test.
QTEST_GUILESS_MAIN(TestConfigDrafts)
#include "tst_config_drafts.moc"
