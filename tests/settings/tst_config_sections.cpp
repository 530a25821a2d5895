/*
 * Checks how the settings page turns the operator's input into a stored record: ids and names for
 * new connections, server addresses tidied and previewed, choices that force other choices, and
 * voice lists that follow the language. A test seeds the fakes, opens the page, works on widgets
 * found by object name, and reads the result from the labels or, through saveAndRead, from the
 * fake preferences. A successful save destroys the page, so widget checks have to come before it.
 * Some tests look beyond the record, at mouse wheel handling, stored sign-ins and the speech
 * engine.
 */
#include "core/settings/api_configuration.h"
#include "core/settings/api_connection.h"
#include "core/settings/config_service.h"
#include "core/settings/login_credentials.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/data/ordered_json.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "settings/config_screen.h"

#include "fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

// The connections, printer and voice sections of the settings page, driven through their widgets.
class TestConfigSections : public QObject
{
    Q_OBJECT

private:
    // Replaced as a whole before each test; the voices, paired printers and keyring entries that a
    // test needs are written into it directly.
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // Turns null when the page is destroyed after a save, which is how saveAndRead recognises
    // success.
    QPointer<ConfigScreen> m_screen;

    static void watchPush(QCoro::Task<RouteResult> task) { (void)task; }

    // Entries built here have HTTPS switched on, so they compare equal to what the page stores for
    // an entry it has edited.
    static ApiConfiguration api(const char *id, const char *description, const char *server)
    {
        return ApiConfiguration{QString::fromUtf8(id), QString::fromUtf8(description), QString::fromUtf8(server), true};
    }
    // Has to run before openScreen, as the page reads the record while loading.
    void storeRecord(const AppConfig &record)
    {
        m_fakes.preferences->values.insert(ConfigService::preferencesKey, Json::dump(record.toJson()));
    }
    void storeApis(const QList<ApiConfiguration> &apis, const QString &active)
    {
        AppConfig record;
        record.apiConfigurations = apis;
        record.activeApiId = active;
        storeRecord(record);
    }
    // Voices arrive separately from the record, so the wait also covers their progress bar.
    // Without that, a test could read a list that is still being filled.
    void openScreen()
    {
        m_screen = new ConfigScreen;
        watchPush(m_navigator->push(m_screen));
        QVERIFY(KivoTest::waitFor(
            [&] { return !m_screen->isLoading() && !find<QProgressBar>("voicesProgress")->isVisible(); }));
    }
    template <typename W>
    W *find(const char *name) const
    {
        // Ends the whole run when no child has both this name and this type, so callers can use
        // the result without a check. QVERIFY would not do here, because it returns without a
        // value.
        auto *widget = m_screen->findChild<W *>(QLatin1String(name));
        if (!widget) {
            qFatal("no widget %s", name);
        }
        return widget;
    }
    QString label(const char *name) const { return find<QLabel>(name)->text(); }
    QString field(const char *name) const { return find<QLineEdit>(name)->text(); }
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(name);
        // A click on a hidden or disabled button would have no effect, and the test would then
        // fail later at a less telling place.
        QVERIFY2(button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Empties the field with real keys before typing, so the page sees the same edits as from an
    // operator. An empty text leaves the field blank, which the "empty" server row depends on.
    void type(const char *name, const QString &text)
    {
        auto *edit = find<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Chooses the item valued `value` as the operator would.
    void choose(const char *name, const QString &value)
    {
        // Items are found by the value they carry, not by their text, because the text changes
        // with the page language.
        auto *box = find<QComboBox>(name);
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        QVERIFY2(box->isVisible() && box->isEnabled(), name);
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice by the user, so setting the index is not enough to
        // make the page treat it as one.
        Q_EMIT box->activated(index);
    }
    // The texts come in list order, so comparing them also checks the sorting.
    QStringList items(const char *name) const
    {
        auto *box = find<QComboBox>(name);
        QStringList out;
        for (int i = 0; i < box->count(); ++i) {
            out << box->itemText(i);
        }
        return out;
    }
    // Gives nullopt when the page does not close, which covers a refused field and a failed write
    // alike. After success m_screen is null, and the helpers that look up widgets can no longer be
    // used.
    std::optional<AppConfig> saveAndRead()
    {
        click("saveButton");
        if (!KivoTest::waitFor([&] { return m_screen.isNull(); })) {
            return std::nullopt;
        }
        return ConfigService::decode(m_fakes.preferences->values.value(ConfigService::preferencesKey));
    }
    bool checked(const char *name) const { return find<QPushButton>(name)->isChecked(); }
    // Looked up as a plain QWidget, so that it serves buttons and selectors alike.
    bool enabled(const char *name) const { return find<QWidget>(name)->isEnabled(); }

private Q_SLOTS:
    void init()
    {
        // Set up before the window and the page, so nothing from the previous test, such as a
        // failing speech engine, is still in effect.
        m_fakes = FakePlugins();
        m_fakes.install();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QLabel(QStringLiteral("sign-in")));
        m_window->show();
    }
    void cleanup()
    {
        // The page goes first; after that the language, which some tests change for the whole
        // application, is released again.
        m_window.reset();
        PosLocaleController::followDevice();
    }

    // The second row has a gap: with api_1 and api_3 taken, the new entry becomes api_4, so the
    // free number 2 is not filled. The name takes the same number as the id.
    void addingSkipsTakenIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("newId");
        QTest::addColumn<QString>("newName");
        QTest::newRow("api_1, api_2") << QStringList{"api_1", "api_2"} << "api_3" << "API 3";
        QTest::newRow("api_1, api_3") << QStringList{"api_1", "api_3"} << "api_4" << "API 4";
    }
    void addingSkipsTakenIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, newId);
        QFETCH(QString, newName);
        // The pointers from qPrintable last only to the end of this statement, which is enough
        // because api copies them into strings at once.
        storeApis({api(qPrintable(ids.at(0)), "Loja", "a.example"), api(qPrintable(ids.at(1)), "Bar", "b.example")},
                  ids.at(0));
        openScreen();
        click("addApiButton");
        // The new connection is selected as soon as it is added, so the fields already show it and
        // saving makes it the active one.
        QCOMPARE(field("apiNameField"), newName);
        QCOMPARE(field("apiServerField"), ApiConfiguration::defaultServer());
        QCOMPARE(label("apiPreview"),
                 QStringLiteral("Vai usar: https://%1/service.asmx").arg(ApiConfiguration::defaultServer()));
        QCOMPARE(label("savedApisLabel"), QStringLiteral("APIs gravadas: 3"));

        const std::optional<AppConfig> record = saveAndRead();
        QVERIFY(record);
        QCOMPARE(record->apiConfigurations.size(), 3);
        QCOMPARE(record->apiConfigurations.last().id, newId);
        QCOMPARE(record->apiConfigurations.last().description, newName);
        QCOMPARE(record->activeApiId, std::optional<QString>(newId));
    }

    void singleEntryCannotBeDeleted()
    {
        // Without a record the page offers one default connection. It is shown as a plain label
        // instead of a selector, and deleting it is not possible, so a record always keeps a
        // connection to use.
        openScreen();
        QVERIFY(find<QLabel>("singleApiLabel")->isVisible());
        QVERIFY(!find<QComboBox>("activeApiSelector")->isVisible());
        QVERIFY(!find<QToolButton>("deleteApiButton")->isEnabled());
        QCOMPARE(label("savedApisLabel"), QStringLiteral("APIs gravadas: 1"));
    }

    void deletingSelectsTheFirstEntryLeft()
    {
        storeApis({api("a", "Loja", "a.example"), api("b", "Bar", "b.example"), api("c", "Casa", "c.example")},
                  QStringLiteral("b"));
        openScreen();
        QCOMPARE(field("apiNameField"), QStringLiteral("Bar"));
        // Deletes the selected "b" from the middle. The selection moves to the first entry, "a",
        // and not to its neighbour "c".
        click("deleteApiButton");
        QCOMPARE(field("apiNameField"), QStringLiteral("Loja"));
        QCOMPARE(field("apiServerField"), QStringLiteral("a.example"));
        QCOMPARE(label("savedApisLabel"), QStringLiteral("APIs gravadas: 2"));
        QCOMPARE(items("activeApiSelector"),
                 (QStringList{QStringLiteral("Loja · a.example"), QStringLiteral("Casa · c.example")}));
        // Now "a" goes, leaving only "c", and with a single entry left the delete button turns
        // off.
        click("deleteApiButton");
        QVERIFY(!find<QToolButton>("deleteApiButton")->isEnabled());
        const std::optional<AppConfig> record = saveAndRead();
        QVERIFY(record);
        QCOMPARE(record->apiConfigurations, QList<ApiConfiguration>{api("c", "Casa", "c.example")});
    }

    void editsSurviveSwitchingTheSelection()
    {
        storeApis({api("a", "Loja", "a.example"), api("b", "Bar", "b.example")}, QStringLiteral("a"));
        openScreen();
        type("apiNameField", QStringLiteral("Loja Nova"));
        // The selector's text follows the typing at once, before any save or change of selection.
        QCOMPARE(items("activeApiSelector").first(), QStringLiteral("Loja Nova · a.example"));
        // Going to "b" and back refills the fields from the entries held by the page, so an edit
        // that stayed only in the field would be lost here.
        choose("activeApiSelector", QStringLiteral("b"));
        QCOMPARE(field("apiNameField"), QStringLiteral("Bar"));
        choose("activeApiSelector", QStringLiteral("a"));
        QCOMPARE(field("apiNameField"), QStringLiteral("Loja Nova"));
        QCOMPARE(label("savedApisLabel"), QStringLiteral("APIs gravadas: 2"));
        // "Loja Nova" has 9 characters, counting the space.
        QCOMPARE(label("apiNameCounter"), QStringLiteral("9/15 caracteres"));
    }

    void serverFieldIsCheckedOnSaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("storedServer");
        const QString def = ApiConfiguration::defaultServer();
        QTest::newRow("http address") << "http://host.example" << "https://host.example/service.asmx" << ""
                                      << "host.example";
        // A full address loses both its scheme and its /service.asmx ending, while the path
        // between them stays: host.example/kivo is stored, and adding both parts again gives the
        // address that was typed.
        QTest::newRow("full address") << "https://host.example/kivo/service.asmx"
                                      << "https://host.example/kivo/service.asmx" << "" << "host.example/kivo";
        // The preview falls back to the default server for an empty field, yet saving still asks
        // for one.
        QTest::newRow("empty") << "" << QStringLiteral("https://%1/service.asmx").arg(def)
                               << "Informe o servidor da API" << "";
        QTest::newRow("other scheme") << "ftp://host.example" << "https://ftp://host.example/service.asmx"
                                      << "Use só o servidor; escolha HTTPS no botão" << "";
    }
    void serverFieldIsCheckedOnSaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, preview);
        QFETCH(QString, error);
        QFETCH(QString, storedServer);
        openScreen();
        type("apiServerField", typed);
        QCOMPARE(label("apiPreview"), QStringLiteral("Vai usar: ") + preview);
        // The error waits for the save; while typing, only the preview changes.
        QVERIFY(!find<QLabel>("apiServerError")->isVisible());
        // Rows without an error text are expected to save, and the others must leave the page open
        // with nothing stored.
        if (error.isEmpty()) {
            const std::optional<AppConfig> record = saveAndRead();
            QVERIFY(record);
            // The record gives the server and scheme of the connection in use directly, apart from
            // the list of connections.
            QCOMPARE(record->server, storedServer);
            QVERIFY(record->useHttps);
            return;
        }
        click("saveButton");
        QVERIFY(find<QLabel>("apiServerError")->isVisible());
        QCOMPARE(label("apiServerError"), error);
        QVERIFY(m_screen);
        QVERIFY(!m_fakes.preferences->values.contains(ConfigService::preferencesKey));
    }

    void blankDescriptionBlocksSaving()
    {
        openScreen();
        // Three spaces count as no description, so the text has to be trimmed before it is judged.
        type("apiNameField", QStringLiteral("   "));
        click("saveButton");
        QCOMPARE(label("apiNameError"), QStringLiteral("Informe uma descrição"));
        QVERIFY(!m_fakes.preferences->values.contains(ConfigService::preferencesKey));
    }

    void testCountryChoiceIsStored()
    {
        openScreen();
        // The item carries the value "brazil", whatever its text is in the page language.
        choose("testCountrySelector", QStringLiteral("brazil"));
        QCOMPARE(saveAndRead()->testCountry, TestCountry::brazil);
    }

    void printerTypeShowsItsAddressField()
    {
        AppConfig record;
        record.bluetoothPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        record.bluetoothPrinterName = QStringLiteral("Talão");
        storeRecord(record);
        // The only paired device differs from the stored printer, so the selector has nothing to
        // mark as chosen.
        m_fakes.bluetoothPrinter->devices = {BluetoothDevice{QStringLiteral("Cozinha"), QStringLiteral("11:22:33:44:55:66")}};
        openScreen();
        QVERIFY(checked("printerBluetooth"));
        // The list of paired devices is read separately from the record and may arrive after the
        // page has loaded.
        QVERIFY(KivoTest::waitFor([&] { return find<QComboBox>("pairedPrinterSelector")->count() == 1; }));
        QCOMPARE(items("pairedPrinterSelector"), QStringList{QStringLiteral("Cozinha (11:22:33:44:55:66)")});
        // The stored printer is not listed: nothing shows as chosen, and it stays stored.
        QCOMPARE(find<QComboBox>("pairedPrinterSelector")->currentIndex(), -1);
        QVERIFY(!find<QLineEdit>("printerIpField")->isVisible());

        // Changing the type swaps the two address inputs; only the one that belongs to the chosen
        // type is visible.
        click("printerIp");
        QVERIFY(find<QLineEdit>("printerIpField")->isVisible());
        QVERIFY(!find<QComboBox>("pairedPrinterSelector")->isVisible());
        type("printerIpField", QStringLiteral(" 192.0.2.5 "));
        click("paper80");
        const std::optional<AppConfig> saved = saveAndRead();
        QVERIFY(saved);
        QCOMPARE(saved->printerType, PrinterType::ip);
        QCOMPARE(saved->printerPaperSize, PrinterPaperSize::mm80);
        // The spaces around the typed address are removed on saving.
        QCOMPARE(saved->printerIp, std::optional<QString>(QStringLiteral("192.0.2.5")));
        // The Bluetooth printer stays in the record while the IP printer is in use, so switching
        // back does not mean choosing it again.
        QCOMPARE(saved->bluetoothPrinterMac, record.bluetoothPrinterMac);
        QCOMPARE(saved->bluetoothPrinterName, record.bluetoothPrinterName);
    }

    void choosingAListedPrinterStoresItsName()
    {
        AppConfig record;
        record.bluetoothPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        record.bluetoothPrinterName = QStringLiteral("Talão");
        storeRecord(record);
        m_fakes.bluetoothPrinter->devices = {BluetoothDevice{QStringLiteral("Cozinha"), QStringLiteral("11:22:33:44:55:66")}};
        openScreen();
        QVERIFY(KivoTest::waitFor([&] { return find<QComboBox>("pairedPrinterSelector")->count() == 1; }));
        // The choice is made by address; the name stored with it has to come from the device list
        // and replace "Talão".
        choose("pairedPrinterSelector", QStringLiteral("11:22:33:44:55:66"));
        const std::optional<AppConfig> saved = saveAndRead();
        QCOMPARE(saved->bluetoothPrinterMac, std::optional<QString>(QStringLiteral("11:22:33:44:55:66")));
        QCOMPARE(saved->bluetoothPrinterName, std::optional<QString>(QStringLiteral("Cozinha")));
    }

    void answerAndResourceChoicesDeriveTheOthers()
    {
        openScreen();
        QVERIFY(checked("resourceGoogleSpeech"));
        // Conversation is picked first so that there is something to override: choosing QEV then
        // moves the input to the button and disables conversation.
        click("inputConversation");
        click("resourceQev");
        QVERIFY(checked("inputButton"));
        QVERIFY(!enabled("inputConversation"));

        // QEV set the input to the button; OpenAI lets it be changed again.
        click("resourceOpenai");
        QVERIFY(checked("inputButton"));
        QVERIFY(enabled("inputConversation"));
        // With OpenAI selected, the device's own voices are not offered, and neither is the sample
        // that would use them.
        QVERIFY(!enabled("readingVoiceSelector"));
        QVERIFY(!enabled("listenSampleButton"));

        // Text-only answers force QEV and the button and lock both choices, so the record cannot
        // hold a combination that the page does not allow.
        click("answersTextOnly");
        QVERIFY(checked("resourceQev"));
        QVERIFY(!enabled("resourceOpenai"));
        QVERIFY(!enabled("inputButton"));
        QVERIFY(checked("inputButton"));
        const std::optional<AppConfig> record = saveAndRead();
        QVERIFY(record);
        QCOMPARE(record->aiResource, AiResource::qev);
        QCOMPARE(record->inputMode, VoiceInputMode::button);
        QCOMPARE(record->responseMode, ResponseMode::textOnly);
    }

    void languageChangeRelabelsAndReloadsVoices()
    {
        // The list mixes what an engine may report: an underscore in pt_PT, a blank name, a code
        // with spaces and a private subtag, and several regions of the same language.
        m_fakes.textToSpeech->availableVoices = {
            {QStringLiteral("Zé"), QStringLiteral("pt_PT")},   {QStringLiteral("Ana"), QStringLiteral("pt-PT")},
            {QStringLiteral("Bia"), QStringLiteral("pt-BR")},  {QStringLiteral("Hans"), QStringLiteral("de-DE")},
            {QStringLiteral("Liz"), QStringLiteral("en-GB")},  {QStringLiteral("Sam"), QStringLiteral("en-US")},
            {QStringLiteral("  "), QStringLiteral("en-GB")},   {QStringLiteral("Amy"), QStringLiteral(" en-gb-x-rp ")},
        };
        AppConfig record;
        record.ttsVoiceName = QStringLiteral("Ana");
        record.ttsVoiceLocale = QStringLiteral("pt-PT");
        storeRecord(record);
        openScreen();
        // With voices for Portugal available, the Brazilian one is left out. Both spellings of the
        // code match, the names are sorted, and the labels keep the engine's spelling.
        QCOMPARE(items("readingVoiceSelector"),
                 (QStringList{QStringLiteral("Automático"), QStringLiteral("Ana · pt-PT"), QStringLiteral("Zé · pt_PT")}));
        QCOMPARE(find<QComboBox>("readingVoiceSelector")->currentText(), QStringLiteral("Ana · pt-PT"));

        choose("languageSelector", QStringLiteral("en-GB"));
        // Relabelled at once, and applied to the whole application before any save.
        QCOMPARE(find<QLabel>("formTitle")->text(), QStringLiteral("Initial setup"));
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("en-GB")));
        QVERIFY(KivoTest::waitFor([&] { return !find<QProgressBar>("voicesProgress")->isVisible(); }));
        // The blank name is dropped and " en-gb-x-rp " is trimmed and counts as en-GB, while Sam
        // is left out as en-US.
        QCOMPARE(items("readingVoiceSelector"),
                 (QStringList{QStringLiteral("Automatic"), QStringLiteral("Amy · en-gb-x-rp"), QStringLiteral("Liz · en-GB")}));
        // Ana does not speak the new language, so the selection goes back to the automatic entry
        // at index 0.
        QCOMPARE(find<QComboBox>("readingVoiceSelector")->currentIndex(), 0);

        // Only another region of the language: those voices; none of the language: automatic only.
        choose("languageSelector", QStringLiteral("de-AT"));
        QVERIFY(KivoTest::waitFor([&] { return !find<QProgressBar>("voicesProgress")->isVisible(); }));
        // Skips the automatic entry, so only the voices themselves are compared.
        QCOMPARE(items("readingVoiceSelector").mid(1), QStringList{QStringLiteral("Hans · de-DE")});
        choose("languageSelector", QStringLiteral("ja"));
        QVERIFY(KivoTest::waitFor([&] { return !find<QProgressBar>("voicesProgress")->isVisible(); }));
        QCOMPARE(items("readingVoiceSelector").size(), 1);

        const std::optional<AppConfig> saved = saveAndRead();
        QVERIFY(saved);
        QCOMPARE(saved->speechLocale, QStringLiteral("ja"));
        // The stored voice must be cleared too; otherwise a Portuguese voice would stay attached
        // to Japanese.
        QCOMPARE(saved->ttsVoiceName, std::nullopt);
    }

    // The language list names each language in its own name, in a Portuguese and an English screen.
    void languageListNamesEachLanguageInItsOwnName()
    {
        openScreen();
        const QStringList own{QStringLiteral("Português (Portugal)"), QStringLiteral("Deutsch (Deutschland)"),
                              QStringLiteral("Euskara (Espainia)"), QStringLiteral("English (United Kingdom)")};
        for (const QString &name : own) {
            QVERIFY2(items("languageSelector").contains(name), qPrintable(name));
        }
        // Changing the language relabels the page, and the second loop makes sure that the
        // language names are not translated along with it.
        choose("languageSelector", QStringLiteral("en-GB"));
        QCOMPARE(find<QLabel>("formTitle")->text(), QStringLiteral("Initial setup"));
        for (const QString &name : own) {
            QVERIFY2(items("languageSelector").contains(name), qPrintable(name));
        }
    }

    void sampleSpeaksTheSentenceOfTheSpeechCode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voiceId");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<QString>("voiceLocale");
        // Japanese has no sample sentence, so the Portuguese one is spoken, but still with the
        // full speech code: "ja" in the list becomes "ja-JP" for the engine.
        QTest::newRow("no sentence of its own") << "ja" << "" << "Olá. Esta é a voz escolhida para o assistente."
                                                << "" << "ja-JP";
        // A voice is identified by locale and name joined with "::", as two locales may have
        // voices of the same name.
        QTest::newRow("chosen voice") << "en-GB" << "en-GB::Liz" << "Hello. This is the selected assistant voice."
                                      << "Liz" << "en-GB";
        // With the automatic voice the engine gets an empty name and only the locale, which leaves
        // the choice of voice to it.
        QTest::newRow("automatic voice") << "fr-BE" << "" << "Bonjour. Voici la voix choisie pour l’assistant."
                                         << "" << "fr-BE";
    }
    void sampleSpeaksTheSentenceOfTheSpeechCode()
    {
        QFETCH(QString, language);
        QFETCH(QString, voiceId);
        QFETCH(QString, sentence);
        QFETCH(QString, voiceName);
        QFETCH(QString, voiceLocale);
        m_fakes.textToSpeech->availableVoices = {{QStringLiteral("Liz"), QStringLiteral("en-GB")}};
        openScreen();
        choose("languageSelector", language);
        // The voice list is reloaded after the language change; choosing a voice before that has
        // ended could miss it.
        QVERIFY(KivoTest::waitFor([&] { return !find<QProgressBar>("voicesProgress")->isVisible(); }));
        if (!voiceId.isEmpty()) {
            choose("readingVoiceSelector", voiceId);
        }
        click("listenSampleButton");
        // The button coming back marks the end of the sample, so what was spoken can be read now.
        QVERIFY(KivoTest::waitFor([&] { return find<QPushButton>("listenSampleButton")->isEnabled(); }));
        QCOMPARE(m_fakes.textToSpeech->spoken.size(), 1);
        QCOMPARE(m_fakes.textToSpeech->spoken.first().first, sentence);
        QCOMPARE(m_fakes.textToSpeech->spoken.first().second.name, voiceName);
        QCOMPARE(m_fakes.textToSpeech->spoken.first().second.locale, voiceLocale);
        // The engine was readied first: the sample is spoken to its end, at full volume.
        QCOMPARE(m_fakes.textToSpeech->settingsWhenSpoken.first(), (std::pair<bool, double>{true, 1.0}));
    }

    void engineFailureIsReportedAndLeavesThePageUsable()
    {
        // The engine fails from the start, so loading the voices fails as well; the page must
        // still open, with only the automatic entry.
        m_fakes.textToSpeech->fail = true;
        openScreen();
        QCOMPARE(items("readingVoiceSelector"), QStringList{QStringLiteral("Automático")});
        click("listenSampleButton");
        QVERIFY(KivoTest::waitFor([&] { return find<QPushButton>("listenSampleButton")->isEnabled(); }));
        QCOMPARE(SnackBar::currentText(m_screen), QStringLiteral("Não foi possível reproduzir esta voz."));
        // The label has to return to its idle text after the failure, or the button would look as
        // if it were still playing.
        QCOMPARE(find<QPushButton>("listenSampleButton")->text(), QStringLiteral("Ouvir exemplo"));
    }

    // Chosen with the mouse, the language list keeps its focus: scrolling the page past it
    // changes nothing; reached with Tab it turns with the wheel as a list does.
    void wheelTurnsOnlyASelectorReachedFromTheKeyboard_data()
    {
        // Qt::FocusReason is passed as a plain number, as that needs no type registration for the
        // data table.
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("turns");
        QTest::newRow("clicked") << int(Qt::MouseFocusReason) << false;
        QTest::newRow("chosen in its list") << int(Qt::PopupFocusReason) << false;
        QTest::newRow("reached with Tab") << int(Qt::TabFocusReason) << true;
    }
    void wheelTurnsOnlyASelectorReachedFromTheKeyboard()
    {
        QFETCH(int, reason);
        QFETCH(bool, turns);
        m_window->resize(700, 400);
        openScreen();
        const std::optional<QString> language = PosLocaleController::configuredCode();
        auto *box = find<QComboBox>("languageSelector");
        // A widget has the focus only in an active window, so the window is activated before the
        // focus is given.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The three rows differ only in the reason given here, so the selector has to remember how
        // it got the focus, not just that it has it.
        box->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(box->hasFocus());
        const int before = box->currentIndex();
        // An angle of -120 is one notch downwards, which moves a list to its next item if the
        // selector accepts it.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex() != before, turns);
        // Turning the selector would also have applied another language to the application, so
        // that is checked as well.
        if (!turns) {
            QCOMPARE(PosLocaleController::configuredCode(), language);
        }
    }

    void wheelOverAnUnfocusedSelectorChangesNothing_data()
    {
        QTest::addColumn<QString>("selector");
        // Covers the selectors one by one, since each needs the protection for itself.
        for (const char *name : {"activeApiSelector", "testCountrySelector", "languageSelector", "readingVoiceSelector",
                                 "terminalSelector", "biometricModeSelector"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void wheelOverAnUnfocusedSelectorChangesNothing()
    {
        QFETCH(QString, selector);
        // Two connections, so the connection selector is in use and has a second item that a wheel
        // turn could reach.
        storeApis({api("api_1", "Loja", "loja.example"), api("api_2", "Casa", "casa.example")}, QStringLiteral("api_1"));
        m_window->resize(700, 400);
        openScreen();
        const QByteArray stored = m_fakes.preferences->values.value(ConfigService::preferencesKey).toUtf8();
        const std::optional<QString> language = PosLocaleController::configuredCode();
        auto *box = find<QComboBox>(selector.toLatin1().constData());
        QVERIFY(!box->hasFocus());
        const int before = box->currentIndex();
        // The draft is compared as a whole, so a change in another field caused by the wheel would
        // be noticed too.
        const ConfigScreenDraft draft = m_screen->draft();
        QScrollBar *bar = m_screen->findChild<QScrollArea *>(QStringLiteral("settingsForm"))->verticalScrollBar();
        bar->setValue(0);
        // Without room to scroll, the last check of this test could not succeed.
        QVERIFY(bar->maximum() > 0);

        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent straight to the selector. When it ignores the event, Qt passes it on to the
            // parents, and that is how it gets to the scroll area.
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->currentIndex(), before);
        QVERIFY(m_screen->draft() == draft);
        QVERIFY(!m_screen->hasUnsavedChanges());
        QCOMPARE(PosLocaleController::configuredCode(), language);
        QCOMPARE(m_fakes.preferences->values.value(ConfigService::preferencesKey).toUtf8(), stored);
        // The page under it scrolled instead.
        QVERIFY(bar->value() > 0);
    }

    void deletingAConnectionForgetsItsSignIn()
    {
        const ApiConfiguration shop = api("api_1", "Loja", "loja.example");
        const ApiConfiguration home = api("api_2", "Casa", "casa.example");
        storeApis({shop, home}, QStringLiteral("api_2"));
        // Sign-ins are kept per address, so the key is built from the connection's URI in the same
        // way as the application does it.
        const auto keyOf = [](const ApiConfiguration &entry) {
            return LoginCredentials::key(ApiConnection{entry.id, entry.description, entry.server}.uri());
        };
        // The content does not matter here; the test only looks at which keys are left.
        m_fakes.secureStorage->entries.insert(keyOf(shop), QStringLiteral("{}"));
        m_fakes.secureStorage->entries.insert(keyOf(home), QStringLiteral("{}"));
        openScreen();
        click("deleteApiButton"); // the selected one, "Casa"
        QVERIFY(saveAndRead().has_value());
        // Only the deleted connection loses its sign-in; the one that stays must not ask the
        // operator to sign in again.
        QVERIFY(!m_fakes.secureStorage->entries.contains(keyOf(home)));
        QVERIFY(m_fakes.secureStorage->entries.contains(keyOf(shop)));
    }

    void closingThePageStopsTheSpeech()
    {
        openScreen();
        // Counted before closing, because the engine may already have been stopped while the page
        // was opening; only a further stop proves the point.
        const int before = m_fakes.textToSpeech->stops;
        QVERIFY(saveAndRead());
        // Stopping may happen shortly after the page is gone, so the count is awaited and not read
        // at once.
        QVERIFY(KivoTest::waitFor([&] { return m_fakes.textToSpeech->stops > before; }));
    }
};

// Provides the QApplication for the widgets; the .moc include at the end supplies the meta-object
// code of the class defined above.
QTEST_MAIN(TestConfigSections)
#include "test_wait.h"
#include "tst_config_sections.moc"
