/*
 * Tests that the heavy plug-in libraries stay out of the start-up and arrive with the first real
 * use, and that a missing or broken module ends in an error the caller can handle. The link check
 * asks ldd about the built binaries, and the load check looks at the files mapped into this
 * process. Both the module directory and the mapped libraries belong to the whole process, so the
 * order of the tests matters: the first-use test has to run before another test loads the
 * Bluetooth module.
 */
#include "await_task.h"

#include "core/errors/failure_text.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/barcode_scanner_controller.h"
#include "platform/plugins/bluetooth_printer.h"
#include "platform/plugins/lazy_barcode_scanner.h"
#include "platform/plugins/lazy_bluetooth_printer.h"
#include "platform/plugins/lazy_text_to_speech.h"
#include "platform/plugins/lazy_web_view.h"
#include "platform/plugins/linux/desktop_printing.h"
#include "platform/plugins/plugin_module.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/register_platform_plugins.h"
#include "pos/documents/email/smtp_mailer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {
// The libraries behind the plug-ins loaded on first use.
const QStringList pluginModulesHeavyLibraries{QStringLiteral("libQt6WebEngineCore"), QStringLiteral("libQt6WebEngineWidgets"),
                                              QStringLiteral("libQt6Multimedia"), QStringLiteral("libQt6Bluetooth"),
                                              QStringLiteral("libQt6TextToSpeech"), QStringLiteral("libcurl"),
                                              QStringLiteral("libQt6Pdf"), QStringLiteral("libQt6PrintSupport")};

// Linux lists each file mapped into the process in /proc/self/maps, so a loaded library shows up
// there by its path. If the file cannot be opened the result is empty; the checks for a missing
// name would then pass, but the later ones that expect a name would fail.
QString pluginModulesMappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}
} // namespace

class TestPluginModules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, also after one that failed half-way, so a
    // directory set by one test cannot leak into the next.
    void cleanup() { PluginModule::setDirectoryForTesting(std::nullopt); }

    // The program and the App library name none of them: the start-up does not load them.
    void theHostLinksNoHeavyLibrary_data()
    {
        QTest::addColumn<QString>("binary");
        QTest::newRow("program") << QStringLiteral(KIVO_HOST_BINARY);
        QTest::newRow("App library") << QStringLiteral(KIVO_APP_LIBRARY);
    }

    void theHostLinksNoHeavyLibrary()
    {
        QFETCH(QString, binary);
        QProcess ldd;
        // ldd also lists the libraries that other libraries pull in, so a heavy one reached
        // indirectly is found as well.
        ldd.start(QStringLiteral("ldd"), {binary});
        QVERIFY(ldd.waitForFinished(30000));
        QCOMPARE(ldd.exitCode(), 0);
        const QString linked = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(linked.contains(QStringLiteral("libQt6Widgets")), qPrintable(linked)); // the list was read
        for (const QString &library : pluginModulesHeavyLibraries) {
            // The names carry no ".so" ending or version, so a plain substring search finds
            // whichever version is linked.
            QVERIFY2(!linked.contains(library), qPrintable(library + QStringLiteral(" is linked by ") + binary));
        }
    }

    // Registering is not loading; the first operation loads the module and answers.
    void theFirstUseLoadsTheModule()
    {
        PluginRegistry registry;
        registerPlatformPlugins(registry);
        // (This program itself may take WebEngineCore for a libc name it exports, so the probes
        // are Bluetooth and Multimedia.)
        QVERIFY(!pluginModulesMappedFiles().contains(QStringLiteral("libQt6Bluetooth")));
        // Checked before the printer is used, so that a library found later is known to come from
        // that use and not from registration.
        QVERIFY(!pluginModulesMappedFiles().contains(QStringLiteral("libQt6Multimedia")));
        BluetoothPrinter &printer = registry.get<BluetoothPrinter>();
        const auto connected = awaitTask(printer.isConnected());
        // The result is checked before its value is read, since a failed task has no value to
        // compare.
        QVERIFY2(connected.ok(), connected.what().c_str());
        QCOMPARE(*connected.value, false);
        // Asking for the connection is answered without the module: nothing loaded means nothing
        // connected. The write below is the first call that needs it.
        QVERIFY(!pluginModulesMappedFiles().contains(QStringLiteral("libQt6Bluetooth")));

        const auto written = awaitTask(printer.write(QByteArrayLiteral("x")));
        QVERIFY2(written.ok(), written.what().c_str());
        QCOMPARE(*written.value, false); // nothing connected: no, and no exception
        const QString mapped = pluginModulesMappedFiles();
        // Both names are expected, the module's own file and the Qt library it brings along.
        QVERIFY(mapped.contains(QStringLiteral("libkivo_bluetooth_printer.so")));
        QVERIFY(mapped.contains(QStringLiteral("libQt6Bluetooth")));
        QVERIFY(!mapped.contains(QStringLiteral("libQt6Multimedia"))); // only the module in use
    }

    // A module that is not there: each plug-in says it is not available, and nothing crashes.
    void aMissingModuleIsNotAvailable()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // An existing but empty folder makes each module lookup fail, whatever is installed on the
        // machine.
        PluginModule::setDirectoryForTesting(empty.path());

        LazyBluetoothPrinter printer;
        const auto enabled = awaitTask(printer.isEnabled());
        QVERIFY(enabled.errorAs<PluginMissingError>().has_value());
        // A failed load must not leave the module marked as loaded.
        QVERIFY(!printer.module().isLoaded());

        LazyWebView web;
        QWidget parent;
        // createView is no task, so its error is thrown straight at the caller, while the awaited
        // calls carry theirs in the result.
        QVERIFY_THROWS_EXCEPTION(PluginMissingError, web.createView(&parent));

        LazyTextToSpeech speech;
        speech.stop(); // nothing to stop yet
        const auto voices = awaitTask(speech.voices());
        QCOMPARE(QString::fromStdString(voices.what()), QStringLiteral("Text to speech is not available on this system"));

        LazyBarcodeScanner scanner;
        // The scanner does not throw here: the caller still gets a controller, one that reports no
        // camera and can nevertheless create a preview widget.
        const std::unique_ptr<BarcodeScannerController> controller = scanner.createController({});
        QVERIFY(controller);
        QVERIFY(!controller->hasCamera());
        QVERIFY(controller->createPreview(&parent));

        // The mail is refused in words before anything is sent.
        const auto sent = awaitTask(SmtpMailer::send({QStringLiteral("smtp.example.com"), 587, false, QStringLiteral("loja"),
                                                      QStringLiteral("segredo")},
                                                     {QStringLiteral("loja@example.com"), QStringLiteral("Loja"),
                                                      QStringLiteral("cliente@example.com"), QStringLiteral("Fatura"),
                                                      QStringLiteral("Olá"), QStringLiteral("<p>Olá</p>"), {}}));
        QCOMPARE(QString::fromStdString(sent.what()),
                 QStringLiteral("O envio de email não está disponível nesta instalação."));
        // The error's own text is Portuguese, and describe gives the same failure in the language
        // asked for, here German.
        QCOMPARE(FailureText::describe(sent.error, PosText::fromCode(QStringLiteral("de"))),
                 QStringLiteral("Der E-Mail-Versand ist in dieser Installation nicht verfügbar."));

        // The bytes are only the start of a PDF, which is enough because the call has to fail on
        // the missing module.
        DesktopPrinting printing;
        QVERIFY(awaitTask(printing.printPdf(QByteArrayLiteral("%PDF-1.4"), QStringLiteral("FS A/1")))
                    .errorAs<PluginMissingError>()
                    .has_value());
    }

    // A library that is there but is not a plug-in module is refused the same way.
    void aBrokenModuleIsNotAvailable()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The junk file bears the name of the real module, so the lookup finds it and it is the
        // loading that fails.
        QFile junk(folder.filePath(QStringLiteral("libkivo_bluetooth_printer.so")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
        // Closing writes the buffered bytes to disk, so the loader meets the junk and not an empty
        // file.
        junk.close();
        PluginModule::setDirectoryForTesting(folder.path());
        LazyBluetoothPrinter printer;
        QVERIFY(awaitTask(printer.pairedDevices()).errorAs<PluginMissingError>().has_value());
        // The default directory is restored while the same printer object is kept, which shows
        // that an earlier failure is not remembered for good.
        PluginModule::setDirectoryForTesting(std::nullopt);
        // Once the module is back, the next use loads it.
        QVERIFY(awaitTask(printer.disconnect()).ok());
        QVERIFY(awaitTask(printer.isConnected()).ok());
        // An empty write is enough to bring the module in; here only success counts, not the
        // answer.
        const auto granted = awaitTask(printer.write({}));
        QVERIFY2(granted.ok(), granted.what().c_str());
        QVERIFY(printer.module().isLoaded());
    }
};

// The tests create a QWidget, which needs an application object, and this macro sets one up before
// it runs the slots.
QTEST_MAIN(TestPluginModules)
#include "tst_plugin_modules.moc"
