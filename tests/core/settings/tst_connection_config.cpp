#include "core/settings/api_configuration.h"
#include "core/settings/api_connection.h"
#include "core/settings/config_service.h"
#include "core/settings/connection_config.h"
#include "platform/data/ordered_json.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QTest>

namespace {
const QString legacyKey = QStringLiteral("quenzor_connections");
const QString settingsKey = QStringLiteral("app_config");

std::optional<AppConfig> storedSettings(const FakePlugins &fakes)
{
    if (!fakes.preferences->values.contains(settingsKey)) {
        return std::nullopt;
    }
    return ConfigService::decode(fakes.preferences->values.value(settingsKey));
}
} // namespace

class TestConnectionConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsAddressIsNormalised_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("useHttpsIn");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("useHttps");
        QTest::addColumn<QString>("apiUrl");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedDescription");

        const QString def = ApiConfiguration::defaultServer();
        QTest::newRow("https with path and slashed ending")
            << "https://host.example/kivo/service.asmx/" << "Loja" << false << "x" << "host.example/kivo" << true
            << "https://host.example/kivo/service.asmx" << "x" << "Loja";
        QTest::newRow("http scheme keeps http") << "http://host.example" << "Loja" << true << "x" << "host.example"
                                                << false << "http://host.example/service.asmx" << "x" << "Loja";
        QTest::newRow("scheme drops the port") << "https://host.example:8443/kivo" << "Loja" << true << "x"
                                               << "host.example/kivo" << true
                                               << "https://host.example/kivo/service.asmx" << "x" << "Loja";
        QTest::newRow("no scheme keeps the port and flag")
            << "host.example:8443/kivo" << "Loja" << false << "x" << "host.example:8443/kivo" << false
            << "http://host.example:8443/kivo/service.asmx" << "x" << "Loja";
        QTest::newRow("user, query and fragment dropped")
            << "https://user:secret@host.example/x?a=1#f" << "Loja" << true << "x" << "host.example/x" << true
            << "https://host.example/x/service.asmx" << "x" << "Loja";
        QTest::newRow("ending in any case without scheme")
            << "Host.example/Service.ASMX" << "Loja" << true << "x" << "Host.example" << true
            << "https://Host.example/service.asmx" << "x" << "Loja";
        QTest::newRow("blanks and trailing slashes") << "  https://h.example//  " << "Loja" << true << "x"
                                                     << "h.example" << true << "https://h.example/service.asmx"
                                                     << "x" << "Loja";
        QTest::newRow("empty address, id and description")
            << "" << "" << true << "  " << def << true << QStringLiteral("https://%1/service.asmx").arg(def)
            << "api_1" << "POS";
        QTest::newRow("description cut to 15") << "h.example" << "  Twenty characters!!  " << true << "x"
                                               << "h.example" << true << "https://h.example/service.asmx" << "x"
                                               << "Twenty characte";
    }

    void settingsAddressIsNormalised()
    {
        QFETCH(QString, url);
        QFETCH(QString, description);
        QFETCH(bool, useHttpsIn);
        QFETCH(QString, id);
        QFETCH(QString, server);
        QFETCH(bool, useHttps);
        QFETCH(QString, apiUrl);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedDescription);
        const ApiConfiguration config = ApiConfiguration::fromUrl(url, description, useHttpsIn, id);
        QCOMPARE(config.server, server);
        QCOMPARE(config.useHttps, useHttps);
        QCOMPARE(config.apiUrl(), apiUrl);
        QCOMPARE(config.id, expectedId);
        QCOMPARE(config.description, expectedDescription);
    }

    // The two readers differ: the sign-in one also drops "/service.asmx/" and never trims last.
    void serverNormalisationOfBothReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("settingsServer");
        QTest::addColumn<QString>("signInServer");
        QTest::newRow("plain") << "h.example" << "h.example" << "h.example";
        QTest::newRow("scheme in capitals") << "HTTPS://h.example/a" << "h.example/a" << "h.example/a";
        QTest::newRow("ending then slash") << "h.example/a/service.asmx/" << "h.example/a/service.asmx"
                                           << "h.example/a";
        QTest::newRow("ending in capitals") << "http://h.example/SERVICE.asmx" << "h.example" << "h.example";
        QTest::newRow("ending not at the end") << "h.example/service.asmx/x" << "h.example/service.asmx/x"
                                               << "h.example/service.asmx/x";
        QTest::newRow("blank before slash") << " h.example /" << "h.example" << "h.example ";
        QTest::newRow("several slashes") << "h.example///" << "h.example" << "h.example";
    }

    void serverNormalisationOfBothReaders()
    {
        QFETCH(QString, text);
        QFETCH(QString, settingsServer);
        QFETCH(QString, signInServer);
        QCOMPARE(ApiConfiguration::normalizeServer(text), settingsServer);
        QCOMPARE(ApiConnection::normalizeServer(text), signInServer);
    }

    void emptyDescriptionIsLabelledAndReadBackAsPos()
    {
        const ApiConfiguration config{QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("h.example"), true};
        QCOMPARE(config.label(), QStringLiteral("h.example")); // the same in every language
        const OrderedJson json = config.toJson();
        QCOMPARE(QString::fromStdString(json.dump()),
                 QStringLiteral(R"({"id":"a","description":"","server":"h.example","useHttps":true})"));
        QCOMPARE(ApiConfiguration::fromJson(json).description, QStringLiteral("POS"));
    }

    void signInEndpointIsAlwaysHttps()
    {
        const ApiConfiguration http = ApiConfiguration::fromUrl(QStringLiteral("http://h.example/kivo"),
                                                                QStringLiteral("Loja"), true, QStringLiteral("a"));
        QVERIFY(http.apiUrl().startsWith(QStringLiteral("http://")));
        AppConfig settings;
        settings.apiConfigurations = {http};
        const ConnectionConfig view = ConnectionConfig::fromPos(settings);
        QCOMPARE(view.active().uri(), QUrl(QStringLiteral("https://h.example/kivo/service.asmx")));
        QCOMPARE((ApiConnection{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("http://x.example/service.asmx/")}
                      .uri()),
                 QUrl(QStringLiteral("https://x.example/service.asmx")));
    }

    void activeFallsBackToTheFirstConnection()
    {
        ConnectionConfig config;
        config.connections = {ApiConnection{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a.example")},
                              ApiConnection{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b.example")}};
        config.activeId = QStringLiteral("b");
        QCOMPARE(config.active().id, QStringLiteral("b"));
        config.activeId = QStringLiteral("nope");
        QCOMPARE(config.active().id, QStringLiteral("a"));
    }

    void nothingStoredGivesTheDefaultWithoutSaving()
    {
        FakePlugins fakes;
        fakes.install();
        const auto outcome = awaitTask(ConnectionConfig::load());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        const ConnectionConfig config = *outcome.value;
        QCOMPARE(config, ConnectionConfig::defaultConfig());
        QCOMPARE(config.connections.size(), 1);
        QCOMPARE(config.active(), (ApiConnection{QStringLiteral("api_1"), QStringLiteral("POS"),
                                                 ApiConfiguration::defaultServer()}));
        QCOMPARE(config.testCountry, TestCountry::automatic);
        QVERIFY(fakes.preferences->values.isEmpty());
    }

    void legacyListMigratesOnceAndIsThenNoLongerRead()
    {
        FakePlugins fakes;
        fakes.install();
        const QString legacy = QStringLiteral(
            R"({"connections":[{"id":"c1","description":"Loja","server":"http://loja.example/service.asmx"},)"
            R"({"id":"c2","description":"Armazem","server":"armazem.example:9443/kivo"}],)"
            R"("activeId":"c2","testCountry":"brazil"})");
        fakes.preferences->values.insert(legacyKey, legacy);

        const auto first = awaitTask(ConnectionConfig::load());
        QVERIFY2(first.ok(), first.what().c_str());
        QCOMPARE(first.value->connections.size(), 2);
        QCOMPARE(first.value->activeId, QStringLiteral("c2"));
        QCOMPARE(first.value->testCountry, TestCountry::brazil);

        const std::optional<AppConfig> settings = storedSettings(fakes);
        QVERIFY(settings.has_value());
        QCOMPARE(settings->activeApi().id, QStringLiteral("c2"));
        QCOMPARE(settings->apiUrl(), QStringLiteral("https://armazem.example:9443/kivo/service.asmx"));
        QCOMPARE(settings->normalizedApiConfigurations().constFirst().server, QStringLiteral("loja.example"));
        QCOMPARE(settings->testCountry, TestCountry::brazil);
        // The legacy text stays where it was.
        QCOMPARE(fakes.preferences->values.value(legacyKey), legacy);

        // Once settings exist, a changed legacy list is ignored.
        fakes.preferences->values.insert(
            legacyKey, QStringLiteral(R"({"connections":[{"id":"z","description":"Z","server":"z.example"}],)"
                                      R"("activeId":"z"})"));
        const auto second = awaitTask(ConnectionConfig::load());
        QVERIFY(second.ok());
        QCOMPARE(second.value->activeId, QStringLiteral("c2"));
        QCOMPARE(second.value->connections.size(), 2);
        QCOMPARE(second.value->connections.constFirst(),
                 (ApiConnection{QStringLiteral("c1"), QStringLiteral("Loja"), QStringLiteral("loja.example")}));
    }

    void legacyCountryNotRecognisedIsAutomatic()
    {
        FakePlugins fakes;
        fakes.install();
        fakes.preferences->values.insert(
            legacyKey, QStringLiteral(R"({"connections":[{"id":"a","description":"A","server":"a.example"}],)"
                                      R"("activeId":"a","testCountry":"Brazil"})"));
        const auto outcome = awaitTask(ConnectionConfig::load());
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->testCountry, TestCountry::automatic);
        QVERIFY(storedSettings(fakes).has_value());
    }

    void unusableLegacyListGivesTheDefaultWithoutSaving_data()
    {
        QTest::addColumn<QString>("legacy");
        QTest::newRow("not json") << "connections=a";
        QTest::newRow("array") << "[]";
        QTest::newRow("no connections") << R"({"activeId":"a"})";
        QTest::newRow("connections not a list") << R"({"connections":"a","activeId":"a"})";
        QTest::newRow("entry not an object") << R"({"connections":["a"],"activeId":"a"})";
        QTest::newRow("member missing") << R"({"connections":[{"id":"a","server":"a.example"}],"activeId":"a"})";
        QTest::newRow("member not text")
            << R"({"connections":[{"id":1,"description":"A","server":"a.example"}],"activeId":"a"})";
        QTest::newRow("active id missing")
            << R"({"connections":[{"id":"a","description":"A","server":"a.example"}]})";
        QTest::newRow("empty list") << R"({"connections":[],"activeId":"a"})";
    }

    void unusableLegacyListGivesTheDefaultWithoutSaving()
    {
        QFETCH(QString, legacy);
        FakePlugins fakes;
        fakes.install();
        fakes.preferences->values.insert(legacyKey, legacy);
        const auto outcome = awaitTask(ConnectionConfig::load());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, ConnectionConfig::defaultConfig());
        QVERIFY(!fakes.preferences->values.contains(settingsKey));
    }

    void savingFromSignInMakesEveryConnectionHttpsAndKeepsOtherSettings()
    {
        FakePlugins fakes;
        fakes.install();
        AppConfig settings;
        settings.apiConfigurations = {
            ApiConfiguration{QStringLiteral("a"), QStringLiteral("Loja"), QStringLiteral("a.example"), false},
            ApiConfiguration{QStringLiteral("b"), QStringLiteral(""), QStringLiteral("b.example/kivo"), false},
        };
        settings.activeApiId = QStringLiteral("a");
        settings.terminal = PosTerminal::balcao;
        settings.printerType = PrinterType::ip;
        settings.printerIp = QStringLiteral("10.0.0.9");
        settings.scaleBaudRate = 4800;
        QVERIFY(awaitTask(ConfigService::save(settings)).ok());

        auto loaded = awaitTask(ConnectionConfig::load());
        QVERIFY(loaded.ok());
        ConnectionConfig view = *loaded.value;
        // An empty stored description reads back as "POS".
        QCOMPARE(view.connections.at(1).description, QStringLiteral("POS"));
        view.activeId = QStringLiteral("b");
        view.testCountry = TestCountry::portugal;
        QVERIFY(awaitTask(view.save()).ok());

        const std::optional<AppConfig> after = storedSettings(fakes);
        QVERIFY(after.has_value());
        const QList<ApiConfiguration> list = after->normalizedApiConfigurations();
        QCOMPARE(list.size(), 2);
        for (const ApiConfiguration &entry : list) {
            QVERIFY2(entry.useHttps, qPrintable(entry.id));
        }
        QCOMPARE(after->activeApi().id, QStringLiteral("b"));
        QCOMPARE(after->apiUrl(), QStringLiteral("https://b.example/kivo/service.asmx"));
        QCOMPARE(after->testCountry, TestCountry::portugal);
        QCOMPARE(after->terminal, PosTerminal::balcao);
        QCOMPARE(after->printerType, PrinterType::ip);
        QCOMPARE(after->printerIp, std::optional<QString>(QStringLiteral("10.0.0.9")));
        QCOMPARE(after->scaleBaudRate, 4800);
    }

    void savingWithoutSettingsStartsFromTheDefaults()
    {
        FakePlugins fakes;
        fakes.install();
        QVERIFY(awaitTask(ConnectionConfig::defaultConfig().save()).ok());
        const std::optional<AppConfig> after = storedSettings(fakes);
        QVERIFY(after.has_value());
        QCOMPARE(Json::dump(after->toJson()), Json::dump(AppConfig().toJson()));
    }

    void preferencesFailuresReachTheCaller()
    {
        FakePlugins fakes;
        fakes.install();
        fakes.preferences->failReads = true;
        QVERIFY(awaitTask(ConnectionConfig::load()).errorAs<PluginError>().has_value());
        fakes.preferences->failReads = false;
        fakes.preferences->failWrites = true;
        fakes.preferences->values.insert(
            legacyKey, QStringLiteral(R"({"connections":[{"id":"a","description":"A","server":"a.example"}],)"
                                      R"("activeId":"a"})"));
        QVERIFY(awaitTask(ConnectionConfig::load()).errorAs<PluginError>().has_value());
    }
};

QTEST_GUILESS_MAIN(TestConnectionConfig)
#include "tst_connection_config.moc"
