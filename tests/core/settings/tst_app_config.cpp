#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "platform/data/ordered_json.h"
#include "platform/plugins/linux/settings_preferences_store.h"
#include "platform/plugins/plugin_registry.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
OrderedJson parsed(const QString &text)
{
    return OrderedJson::parse(text.toStdString());
}

// A record with every field away from its default.
AppConfig sampleRecord()
{
    AppConfig config;
    config.apiConfigurations = {
        ApiConfiguration{QStringLiteral("loja"), QStringLiteral("Loja"), QStringLiteral("loja.example/kivo"), true},
        ApiConfiguration{QStringLiteral("bar"), QStringLiteral("Bar"), QStringLiteral("bar.example:8080"), false},
    };
    config.activeApiId = QStringLiteral("bar");
    config.server = QStringLiteral("bar.example:8080");
    config.useHttps = false;
    config.showUpdates = false;
    config.allowBiometricLogin = false;
    config.biometricLoginMode = BiometricLoginMode::automatic;
    config.testCountry = TestCountry::brazil;
    config.printerType = PrinterType::ip;
    config.printerPaperSize = PrinterPaperSize::mm80;
    config.bluetoothPrinterName = QStringLiteral("Impressora");
    config.bluetoothPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
    config.printerIp = QStringLiteral("192.168.1.50");
    config.terminal = PosTerminal::balcao;
    config.aiMode = AiMode::disabled;
    config.aiModelProfile = AiModelProfile::lento;
    config.speechLocale = QStringLiteral("pt-BR");
    config.aiResource = AiResource::qev;
    config.inputMode = VoiceInputMode::conversation;
    config.responseMode = ResponseMode::textOnly;
    config.ttsVoiceName = QStringLiteral("Joana");
    config.ttsVoiceLocale = QStringLiteral("pt-PT");
    config.scaleComPort = QStringLiteral("/dev/ttyUSB0");
    config.scaleBaudRate = 19200;
    config.scaleParity = ScaleParity::even;
    config.scaleProtocol = ScaleProtocol::averyBerkel;
    return config;
}

// Child mode: store the sample record in the given settings file and exit.
int writeSampleInThisProcess(const QString &iniPath)
{
    PluginRegistry::instance().add(std::make_shared<SettingsPreferencesStore>(iniPath));
    const auto outcome = awaitTask(ConfigService::save(sampleRecord()));
    return outcome.ok() ? 0 : 3;
}
} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObjectReadsAsDefaultAndWritesEveryKeyInOrder()
    {
        const AppConfig config = AppConfig::fromJson(OrderedJson::object());
        const QString server = ApiConfiguration::defaultServer();
        QVERIFY(!server.isEmpty());
        QCOMPARE(config.apiConfigurations.size(), 1);
        QCOMPARE(config.apiConfigurations.constFirst(),
                 (ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), server, true}));
        QCOMPARE(config.activeApiId, std::optional<QString>(QStringLiteral("api_1")));
        QCOMPARE(config.activeApi().id, QStringLiteral("api_1"));
        QVERIFY(config.isComplete());
        QVERIFY(!config.isPrinterConfigured());

        const QString expected = QStringLiteral(
            R"({"apiUrl":"https://%1/service.asmx","server":"%1","useHttps":true,"showUpdates":true,)"
            R"("allowBiometricLogin":true,"biometricLoginMode":"button","testCountry":"automatic",)"
            R"("apiConfigurations":[{"id":"api_1","description":"POS","server":"%1","useHttps":true}],)"
            R"("activeApiId":"api_1","printerType":"bluetooth","printerPaperSize":"mm58",)"
            R"("bluetoothPrinterName":null,"bluetoothPrinterMac":null,"printerIp":null,"terminal":"restaurante",)"
            R"("aiMode":"zundo","aiModelProfile":"rapido","speechLocale":"pt-PT","aiResource":"googleSpeech",)"
            R"("inputMode":"button","responseMode":"voiceAndText","ttsVoiceName":null,"ttsVoiceLocale":null,)"
            R"("scaleComPort":"","scaleBaudRate":9600,"scaleParity":"none","scaleProtocol":"genericAsciiStable"})")
                                   .arg(server);
        QCOMPARE(Json::dump(config.toJson()), expected);
        // A record made with no arguments writes the same text.
        QCOMPARE(Json::dump(AppConfig().toJson()), expected);
    }

    void fullRecordSurvivesAWriteAndARead()
    {
        const AppConfig config = sampleRecord();
        const AppConfig back = AppConfig::fromJson(parsed(Json::dump(config.toJson())));
        QCOMPARE(back, config);
        QCOMPARE(back.apiUrl(), QStringLiteral("http://bar.example:8080/service.asmx"));
    }

    // Each row: a stored object, one key, and the value written back for it after reading.
    void tolerantReadersKeepTheirRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("terminal of older version") << R"({"terminal":"stock"})" << "terminal" << R"("mesaZero")";
        QTest::newRow("terminal vendedor") << R"({"terminal":"vendedor"})" << "terminal" << R"("mesaZero")";
        QTest::newRow("terminal exact") << R"({"terminal":"varejo"})" << "terminal" << R"("varejo")";
        QTest::newRow("terminal other case") << R"({"terminal":"Balcao"})" << "terminal" << R"("restaurante")";
        QTest::newRow("terminal with blank") << R"({"terminal":"balcao "})" << "terminal" << R"("restaurante")";
        QTest::newRow("terminal number") << R"({"terminal":3})" << "terminal" << R"("restaurante")";
        QTest::newRow("aiResource case and blanks") << R"({"aiResource":"  GOOGLESPEECH "})" << "aiResource"
                                                    << R"("googleSpeech")";
        QTest::newRow("aiResource other value") << R"({"aiResource":"OpenAI"})" << "aiResource" << R"("openai")";
        QTest::newRow("aiResource unknown") << R"({"aiResource":"whisper"})" << "aiResource" << R"("googleSpeech")";
        QTest::newRow("aiMode other case") << R"({"aiMode":"Disabled"})" << "aiMode" << R"("zundo")";
        QTest::newRow("aiMode exact") << R"({"aiMode":"disabled"})" << "aiMode" << R"("disabled")";
        QTest::newRow("paper other case") << R"({"printerPaperSize":"MM80"})" << "printerPaperSize" << R"("mm58")";
        QTest::newRow("parity null") << R"({"scaleParity":null})" << "scaleParity" << R"("none")";
        QTest::newRow("protocol exact") << R"({"scaleProtocol":"toledoPrix"})" << "scaleProtocol"
                                        << R"("toledoPrix")";
        QTest::newRow("country exact") << R"({"testCountry":"brazil"})" << "testCountry" << R"("brazil")";
        QTest::newRow("flag as text") << R"({"showUpdates":"false"})" << "showUpdates" << "true";
        QTest::newRow("flag false") << R"({"showUpdates":false})" << "showUpdates" << "false";
        QTest::newRow("flag as number") << R"({"allowBiometricLogin":0})" << "allowBiometricLogin" << "true";
        QTest::newRow("baud as text") << R"({"scaleBaudRate":"4800"})" << "scaleBaudRate" << "4800";
        QTest::newRow("baud as number") << R"({"scaleBaudRate":19200})" << "scaleBaudRate" << "19200";
        QTest::newRow("baud not numeric") << R"({"scaleBaudRate":"fast"})" << "scaleBaudRate" << "9600";
        QTest::newRow("baud null") << R"({"scaleBaudRate":null})" << "scaleBaudRate" << "9600";
        QTest::newRow("baud fraction") << R"({"scaleBaudRate":4800.5})" << "scaleBaudRate" << "9600";
        QTest::newRow("voice blanks") << R"({"ttsVoiceName":"   "})" << "ttsVoiceName" << "null";
        QTest::newRow("voice trimmed") << R"({"ttsVoiceName":" Joana "})" << "ttsVoiceName" << R"("Joana")";
        QTest::newRow("voice locale number") << R"({"ttsVoiceLocale":7})" << "ttsVoiceLocale" << R"("7")";
        QTest::newRow("mac untrimmed") << R"({"bluetoothPrinterMac":" AA:BB "})" << "bluetoothPrinterMac"
                                       << R"(" AA:BB ")";
        QTest::newRow("printer address as number") << R"({"printerIp":42})" << "printerIp" << R"("42")";
        QTest::newRow("scale port null") << R"({"scaleComPort":null})" << "scaleComPort" << R"("")";
        QTest::newRow("scale port untrimmed") << R"({"scaleComPort":" COM3"})" << "scaleComPort" << R"(" COM3")";
        QTest::newRow("language missing") << R"({})" << "speechLocale" << R"("pt-PT")";
        QTest::newRow("language unknown") << R"({"speechLocale":"xx-YY"})" << "speechLocale" << R"("pt-PT")";
        QTest::newRow("language other form") << R"({"speechLocale":" pt_br"})" << "speechLocale" << R"("pt-BR")";
        QTest::newRow("old single address over http")
            << R"({"apiUrl":"http://old.example/kivo/service.asmx"})" << "apiUrl"
            << R"("http://old.example/kivo/service.asmx")";
        QTest::newRow("old single address keeps scheme flag")
            << R"({"apiUrl":"http://old.example/kivo/service.asmx"})" << "useHttps" << "false";
        QTest::newRow("unknown active id writes the first")
            << R"({"apiConfigurations":[{"id":"a","server":"a.example"},{"id":"b","server":"b.example"}],)"
               R"("activeApiId":"zz"})"
            << "activeApiId" << R"("a")";
        QTest::newRow("active id chooses the server")
            << R"({"apiConfigurations":[{"id":"a","server":"a.example"},{"id":"b","server":"b.example",)"
               R"("useHttps":false}],"activeApiId":"b"})"
            << "apiUrl" << R"("http://b.example/service.asmx")";
        QTest::newRow("non-object entries are skipped")
            << R"({"apiConfigurations":[7,"x",{"id":"c","server":"c.example"}]})" << "apiConfigurations"
            << R"([{"id":"c","description":"POS","server":"c.example","useHttps":true}])";
        QTest::newRow("entries without ids are told apart by position")
            << R"({"apiConfigurations":[{"server":"a.example"},{"id":"x","server":"b.example"},)"
               R"({"id":" ","server":"c.example"}]})"
            << "apiConfigurations"
            << R"([{"id":"api_1","description":"POS","server":"a.example","useHttps":true},)"
               R"({"id":"x","description":"POS","server":"b.example","useHttps":true},)"
               R"({"id":"api_3","description":"POS","server":"c.example","useHttps":true}])";
        QTest::newRow("list of no objects falls back to the single server")
            << R"({"apiConfigurations":[1],"server":"s.example"})" << "apiConfigurations"
            << R"([{"id":"api_1","description":"POS","server":"s.example","useHttps":true}])";
    }

    void tolerantReadersKeepTheirRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(QString, written);
        const OrderedJson out = AppConfig::fromJson(parsed(stored)).toJson();
        QCOMPARE(QString::fromStdString(out.at(key.toStdString()).dump()), written);
    }

    void printerIsConfiguredByTheAddressOfItsKind_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("configured");
        QTest::newRow("bluetooth with only an ip") << R"({"printerType":"bluetooth","printerIp":"10.0.0.9"})"
                                                   << false;
        QTest::newRow("bluetooth with a mac") << R"({"bluetoothPrinterMac":"AA:BB"})" << true;
        QTest::newRow("bluetooth with a blank mac") << R"({"bluetoothPrinterMac":"  "})" << false;
        QTest::newRow("network with ip and no mac") << R"({"printerType":"ip","printerIp":"10.0.0.9"})" << true;
        QTest::newRow("network without ip") << R"({"printerType":"ip","bluetoothPrinterMac":"AA:BB"})" << false;
    }

    void printerIsConfiguredByTheAddressOfItsKind()
    {
        QFETCH(QString, stored);
        QFETCH(bool, configured);
        QCOMPARE(AppConfig::fromJson(parsed(stored)).isPrinterConfigured(), configured);
    }

    void unusableStoredTextLoadsAsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("array") << "[{\"server\":\"x\"}]";
        QTest::newRow("not json") << "server=x";
        QTest::newRow("blank") << "  ";
        QTest::newRow("string") << "\"app\"";
        QTest::newRow("number") << "42";
    }

    void unusableStoredTextLoadsAsNothing()
    {
        QFETCH(QString, stored);
        FakePlugins fakes;
        fakes.install();
        fakes.preferences->values.insert(QStringLiteral("app_config"), stored);
        const auto outcome = awaitTask(ConfigService::load());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
    }

    void saveStoresCompactTextThatLoadsBack()
    {
        FakePlugins fakes;
        fakes.install();
        QVERIFY(!awaitTask(ConfigService::load()).value->has_value());
        QVERIFY(awaitTask(ConfigService::save(sampleRecord())).ok());
        const QString text = fakes.preferences->values.value(QStringLiteral("app_config"));
        QVERIFY(text.startsWith(QStringLiteral("{\"apiUrl\":\"http://bar.example:8080/service.asmx\",")));
        QVERIFY(!text.contains(QLatin1Char('\n')));
        const auto loaded = awaitTask(ConfigService::load());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value->value(), sampleRecord());
    }

    void preferencesFailuresReachTheCaller()
    {
        FakePlugins fakes;
        fakes.install();
        fakes.preferences->failReads = true;
        QVERIFY(awaitTask(ConfigService::load()).errorAs<PluginError>().has_value());
        fakes.preferences->failWrites = true;
        QVERIFY(awaitTask(ConfigService::save(AppConfig())).errorAs<PluginError>().has_value());
    }

    void settingsWrittenByOneProcessAreReadByTheNext()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniPath = dir.filePath(QStringLiteral("preferences.ini"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KIVO_WRITE_SAMPLE_SETTINGS"), iniPath);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        PluginRegistry::instance().add(std::make_shared<SettingsPreferencesStore>(iniPath));
        const auto loaded = awaitTask(ConfigService::load());
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        QVERIFY(loaded.value->has_value());
        QCOMPARE(loaded.value->value(), sampleRecord());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString childIni = qEnvironmentVariable("KIVO_WRITE_SAMPLE_SETTINGS");
    if (!childIni.isEmpty()) {
        return writeSampleInThisProcess(childIni);
    }
    TestAppConfig test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_config.moc"
