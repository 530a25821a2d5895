/*
 * Drives the thermal printer service from stored settings to the bytes a printer receives, over
 * TCP and over Bluetooth, and through the refusals on the way. A test usually stores settings,
 * awaits a print and looks at the double at the far end: a TCP printer on a local socket, a
 * Bluetooth plug-in that records its calls, or a separate printer process. Expected bytes come
 * from ThermalTicketBuilder, so delivery is tested here and not the ticket's layout. init() must
 * renew the fakes, waits, permissions and time limit before each test, because these are set
 * globally.
 */
#include "core/errors/failure_text.h"
#include "core/settings/app_config.h"
#include "core/texts/pos_text.h"
#include "core/settings/config_service.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/linux/unavailable_plugins.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/runtime_permissions.h"
#include "pos/documents/printing/pos_network_printer.h"
#include "pos/documents/printing/thermal_printer_service.h"
#include "pos/documents/printing/thermal_ticket_builder.h"

#include "../receipt_samples.h"
#include "await_task.h"
#include "esc_pos_transcript.h"
#include "fake_plugins.h"
#include "fake_tcp_printer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using Service = ThermalPrinterService;

// A refusal's Portuguese text, which its message keeps for the log.
QString printerRefusalInPortuguese(const QString &key)
{
    return PosText::fromCode(QStringLiteral("pt")).ui(key);
}

// Without a MAC the Bluetooth fields keep their defaults, so the network tests say nothing about a
// paired printer.
void storeSettings(PrinterType type, const QString &address, PrinterPaperSize paper, const QString &mac = QString())
{
    AppConfig config;
    config.server = QStringLiteral("backend.example:8443");
    config.printerType = type;
    config.printerIp = address;
    config.printerPaperSize = paper;
    if (!mac.isEmpty()) {
        config.bluetoothPrinterMac = mac;
        config.bluetoothPrinterName = QStringLiteral("Balcao");
    }
    // Ends the whole run on purpose: a QVERIFY in a helper returns only from the helper, and the
    // test would go on with settings that were never stored.
    if (!awaitTask(ConfigService::save(config)).ok()) {
        qFatal("settings not stored");
    }
}

// Gets the text of a failed outcome. StateError and FormatError have their own message, and these
// two are asked first; any other error falls back to what(), read as UTF-8.
template <typename T>
QString messageOf(const TaskOutcome<T> &outcome)
{
    if (const auto state = outcome.template errorAs<StateError>()) {
        return state->message();
    }
    if (const auto format = outcome.template errorAs<FormatError>()) {
        return format->message();
    }
    return QString::fromStdString(outcome.what());
}

// The printer the tests configure, Balcao, stands second, so a search that simply took the first
// paired device would be caught.
const QList<BluetoothDevice> kPaired = {{QStringLiteral("Cozinha"), QStringLiteral("11:22:33:44:55:66")},
                                        {QStringLiteral("Balcao"), QStringLiteral("AA:BB:CC:DD:EE:0F")}};

} // namespace

class TestThermalPrinterService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so that recorded calls and test settings from one do not leak into
    // the next.
    void init()
    {
        // The new set of fakes must be in place before install(), which makes these objects the
        // ones the service meets.
        m_plugins = FakePlugins();
        m_plugins.install();
        m_waits.clear();
        // Replaces the service's pauses by a coroutine that notes the length and returns at once:
        // the tests can check how long it would have waited without waiting.
        Service::setWaitForTesting([this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            m_waits.append(int(duration.count()));
            co_return;
        });
        // Takes back the permission answers that some tests put in place.
        RuntimePermissions::setForTesting(std::nullopt, std::nullopt);
        // Takes back the short limits of the timeout tests. Zero does not mean giving up at once:
        // the successful network prints below run with it.
        PosNetworkPrinter::setTimeLimitForTesting(0ms);
    }

    void printsAnInvoiceOverTheNetwork_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::newRow("58 mm") << PrinterPaperSize::mm58;
        QTest::newRow("80 mm") << PrinterPaperSize::mm80;
    }
    void printsAnInvoiceOverTheNetwork()
    {
        QFETCH(PrinterPaperSize, paper);
        FakeTcpPrinter printer;
        // The blank before the address is deliberate: stored addresses must be trimmed before use.
        storeSettings(PrinterType::ip, QStringLiteral(" ") + printer.address(), paper);
        const PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        QVERIFY(awaitTask(Service::printInvoice(invoice, PosDocumentLanguage::frFr)).ok());
        // The print can finish before the fake has read its socket, so the ticket is waited for
        // with the event loop running.
        QTRY_COMPARE(printer.tickets.size(), 1);
        QCOMPARE(printer.tickets.first(), ThermalTicketBuilder::invoiceTicket(invoice, paper, PosDocumentLanguage::frFr));
        // One ticket takes one connection; a second would point to a retry or a separate probe.
        QCOMPARE(printer.connections, 1);
    }

    // The width the preview shows is the one printed, whatever the settings say.
    void chosenWidthIsPrinted_data()
    {
        QTest::addColumn<PrinterPaperSize>("configured");
        QTest::addColumn<PrinterPaperSize>("chosen");
        QTest::newRow("58 mm chosen, 80 mm configured") << PrinterPaperSize::mm80 << PrinterPaperSize::mm58;
        QTest::newRow("80 mm chosen, 58 mm configured") << PrinterPaperSize::mm58 << PrinterPaperSize::mm80;
    }
    void chosenWidthIsPrinted()
    {
        QFETCH(PrinterPaperSize, configured);
        QFETCH(PrinterPaperSize, chosen);
        FakeTcpPrinter printer;
        storeSettings(PrinterType::ip, printer.address(), configured);
        const PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // The third argument carries the chosen width. Configured and chosen always differ in
        // these rows, so a ticket built from the settings cannot match by chance.
        QVERIFY(awaitTask(Service::printInvoice(invoice, PosDocumentLanguage(), chosen)).ok());
        QTRY_COMPARE(printer.tickets.size(), 1);
        QCOMPARE(printer.tickets.first(), ThermalTicketBuilder::invoiceTicket(invoice, chosen, PosDocumentLanguage()));
    }

    void printsTextLinesAndTellsTheWidth_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<int>("width");
        // Plain text lines have 42 columns on 58 mm paper, more than the 32 of the receipt text,
        // so the two widths must not be mixed up.
        QTest::newRow("58 mm") << PrinterPaperSize::mm58 << 42;
        QTest::newRow("80 mm") << PrinterPaperSize::mm80 << 48;
    }
    void printsTextLinesAndTellsTheWidth()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(int, width);
        FakeTcpPrinter printer;
        storeSettings(PrinterType::ip, printer.address(), paper);
        QCOMPARE(*awaitTask(Service::configuredTextLineWidth()).value, width);
        // The second line is exactly as wide as the service reported, the longest that a caller
        // may send by that answer.
        const QStringList lines{QStringLiteral("VENDAS"), QString(width, QLatin1Char('='))};
        QVERIFY(awaitTask(Service::printTextLines(lines)).ok());
        QTRY_COMPARE(printer.tickets.size(), 1);
        QCOMPARE(printer.tickets.first(), ThermalTicketBuilder::textTicket(lines, paper));
    }

    // Two ways of having no printer: nothing stored at all, and an address made only of blanks.
    // Both give the same refusal, and asking for the width is refused too instead of answered with
    // a guess.
    void withoutPrinterNothingIsSent()
    {
        FakeTcpPrinter printer;
        const auto width = awaitTask(Service::configuredTextLineWidth());
        QCOMPARE(messageOf(width), printerRefusalInPortuguese(Service::notConfiguredKey));
        storeSettings(PrinterType::ip, QStringLiteral("  "), PrinterPaperSize::mm80);
        QCOMPARE(messageOf(awaitTask(Service::printTextLines({QStringLiteral("x")}))), printerRefusalInPortuguese(Service::notConfiguredKey));
        QCOMPARE(printer.connections, 0);
    }

    void refusedFiscalDocumentReadsNoSettings()
    {
        FakeTcpPrinter printer;
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        invoice.uniqueId.clear();
        // No settings stored: the fiscal check speaks first, before any settings are read.
        const auto outcome = awaitTask(Service::printInvoice(invoice, PosDocumentLanguage()));
        QVERIFY(messageOf(outcome).startsWith(QLatin1String("Impressao fiscal bloqueada: faltam uNike.")));
        // Now with a printer that would answer: the document is still refused, and the connection
        // count shows that it was stopped before the network.
        storeSettings(PrinterType::ip, printer.address(), PrinterPaperSize::mm58);
        QVERIFY(!awaitTask(Service::printInvoice(invoice, PosDocumentLanguage())).ok());
        QCOMPARE(printer.connections, 0);
    }

    // The accepted forms are a host name, an IPv4 address or an IPv6 address in brackets, with an
    // optional port that defaults to 9100. Outer blanks are dropped, but whatever else a URL may
    // carry is refused rather than ignored.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4 with blanks, default port") << "  127.0.0.1  " << "127.0.0.1" << 9100;
        QTest::newRow("IPv4 and port") << "192.0.2.7:9101" << "192.0.2.7" << 9101;
        QTest::newRow("host name") << "printer.local" << "printer.local" << 9100;
        // The brackets separate the colons of the address from the one before the port, and they
        // are not part of the resulting host.
        QTest::newRow("bracketed IPv6") << "[::1]:9102" << "::1" << 9102;
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("trailing slash") << "127.0.0.1/" << "" << 0;
        QTest::newRow("user information") << "admin@127.0.0.1" << "" << 0;
        // A port has to fit 16 bits, so 65535 is the highest; zero, in the next row, cannot be
        // connected to either.
        QTest::newRow("port 70000") << "127.0.0.1:70000" << "" << 0;
        QTest::newRow("port 0") << "127.0.0.1:0" << "" << 0;
        QTest::newRow("query") << "127.0.0.1?x=1" << "" << 0;
        QTest::newRow("fragment") << "127.0.0.1#a" << "" << 0;
        QTest::newRow("inner blank") << "127.0.0 .1" << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        if (host.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FormatError, PosNetworkPrinter::parseAddress(address));
        } else {
            // The cast loses nothing, as the ports of the accepted rows all fit. The extra
            // parentheses keep the commas inside the braces from splitting the macro's arguments.
            QCOMPARE(PosNetworkPrinter::parseAddress(address), (PosNetworkPrinter::Endpoint{host, quint16(port)}));
        }
    }

    // What the cashier reads is in the till's language: the refusals are the table's texts,
    // found by the failure describer, not Portuguese sentences of the printer's code.
    void aRefusalReadsInTheTillsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German, no printer") << "de" << "" << "Richten Sie den Drucker ein, bevor Sie drucken.";
        QTest::newRow("Irish, no printer") << "ga" << "" << "Socraigh an printéir sula bpriontálann tú.";
        QTest::newRow("Basque, an address with a path")
            << "eu" << "127.0.0.1:9100/print" << "Inprimagailuaren helbidea ez da baliozkoa. Erabili IP edo IP:ataka.";
    }
    void aRefusalReadsInTheTillsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        // An empty address stores nothing, which leads to the refusal for a missing printer; the
        // other row stores an address that cannot be parsed.
        if (!address.isEmpty()) {
            storeSettings(PrinterType::ip, address, PrinterPaperSize::mm80);
        }
        const auto outcome = awaitTask(Service::printTextLines({QStringLiteral("x")}));
        QVERIFY(outcome.error);
        // Describes the error itself in the till's language, whereas messageOf() would give the
        // Portuguese text kept for the log.
        QCOMPARE(FailureText::describe(outcome.error, PosText::fromCode(language)), shown);
    }

    void refusedAddressOpensNoConnection_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("trailing slash") << "/";
        QTest::newRow("path") << "/print";
        QTest::newRow("query") << "?copies=2";
    }
    void refusedAddressOpensNoConnection()
    {
        QFETCH(QString, suffix);
        FakeTcpPrinter printer;
        // The part before the suffix is the address of a listening printer, so if the suffix were
        // merely ignored the connection would succeed and be counted.
        const auto outcome = awaitTask(PosNetworkPrinter::write(printer.address() + suffix, QByteArray("x")));
        QCOMPARE(messageOf(outcome), printerRefusalInPortuguese(PosNetworkPrinter::invalidAddressKey));
        const auto userInfo = awaitTask(PosNetworkPrinter::write(QStringLiteral("u@") + printer.address(), QByteArray("x")));
        QCOMPARE(messageOf(userInfo), printerRefusalInPortuguese(PosNetworkPrinter::invalidAddressKey));
        QCOMPARE(printer.connections, 0);
    }

    void connectTimesOut()
    {
        PosNetworkPrinter::setTimeLimitForTesting(300ms);
        // With true the listener never lets the connection come about; with false, in the next
        // tests, it is reached but does not read.
        StalledTcpListener listener(true);
        QElapsedTimer timer;
        timer.start();
        const auto outcome = awaitTask(PosNetworkPrinter::write(QStringLiteral("127.0.0.1:%1").arg(listener.port()), QByteArray("x")));
        QVERIFY(!outcome.ok());
        // The wording tells the two timeouts apart: "não respondeu" when no connection came about,
        // "não recebeu" when the data was not taken.
        QVERIFY2(messageOf(outcome).contains(QStringLiteral("não respondeu")), qPrintable(messageOf(outcome)));
        // Shows that the failure came from waiting and not from a refusal. The bound is 250 for a
        // limit of 300 ms, which leaves room for a coarse timer.
        QVERIFY(timer.elapsed() >= 250);
    }

    void flushTimesOutAndReleasesTheSocket()
    {
        PosNetworkPrinter::setTimeLimitForTesting(400ms);
        StalledTcpListener listener(false);
        // Far more than the socket buffers hold while nobody reads.
        const QByteArray big(64 * 1024 * 1024, 'x');
        const auto outcome = awaitTask(PosNetworkPrinter::write(QStringLiteral("127.0.0.1:%1").arg(listener.port()), big));
        QVERIFY(!outcome.ok());
        QVERIFY2(messageOf(outcome).contains(QStringLiteral("não recebeu")), qPrintable(messageOf(outcome)));
    }

    // A ticket the system took from us but the printer never acknowledged is not printed:
    // small enough for our send queue, larger than what a printer that stopped reading takes.
    void unacknowledgedTicketIsNotPrinted()
    {
        PosNetworkPrinter::setTimeLimitForTesting(300ms);
        StalledTcpListener listener(false);
        // Handing these 12 KiB to the system succeeds at once, so a finished local write must not
        // be taken for a printed ticket; the data has to be acknowledged first.
        const auto outcome = awaitTask(
            PosNetworkPrinter::write(QStringLiteral("127.0.0.1:%1").arg(listener.port()), QByteArray(12 * 1024, 'x')));
        QVERIFY(!outcome.ok());
        QVERIFY2(messageOf(outcome).contains(QStringLiteral("não recebeu")), qPrintable(messageOf(outcome)));
    }

    void refusedConnectionIsReported()
    {
        // The limit is set far above the time a refusal takes, so that the elapsed time checked at
        // the end tells a refusal from a timeout.
        PosNetworkPrinter::setTimeLimitForTesting(5s);
        quint16 closedPort = 0;
        {
            // Borrows a port that was free a moment ago: the fake is destroyed at the end of the
            // block, and after that nothing listens there.
            FakeTcpPrinter gone;
            closedPort = gone.port();
        }
        QElapsedTimer timer;
        timer.start();
        const auto outcome = awaitTask(PosNetworkPrinter::write(QStringLiteral("127.0.0.1:%1").arg(closedPort), QByteArray("x")));
        QCOMPARE(messageOf(outcome), QStringLiteral("Sem ligação à impressora em 127.0.0.1:%1. Verifique se está "
                                                    "ligada e na mesma rede e tente novamente.")
                                         .arg(closedPort));
        QVERIFY(timer.elapsed() < 4500); // refused at once, not at the limit
    }

    void bluetoothPrintsAndDisconnectsLast()
    {
        m_plugins.bluetoothPrinter->devices = kPaired;
        // The MAC is stored in lower case with dashes and outer blanks; the connection must
        // nevertheless use the spelling of the paired device.
        storeSettings(PrinterType::bluetooth, QString(), PrinterPaperSize::mm58, QStringLiteral(" aa-bb-cc-dd-ee-0f "));
        QVERIFY(awaitTask(Service::printTextLines({QStringLiteral("OLA")})).ok());
        const QByteArray ticket = ThermalTicketBuilder::textTicket({QStringLiteral("OLA")}, PrinterPaperSize::mm58);
        QCOMPARE(m_plugins.bluetoothPrinter->written, ticket);
        // The order matters: permission and adapter are checked first, then any connection left
        // over is dropped before the paired devices are looked up. The status is asked after
        // connecting and before the write, and the disconnect comes last so that the printer is
        // free for the next job.
        QCOMPARE(m_plugins.bluetoothPrinter->calls,
                 (QStringList{"permission", "enabled", "disconnect", "paired", "connect AA:BB:CC:DD:EE:0F", "status",
                              QStringLiteral("write %1").arg(ticket.size()), "disconnect"}));
        // Two pauses belong to a successful print, 500 ms and then 1200 ms; the hook from init()
        // recorded them instead of waiting.
        QCOMPARE(m_waits, (QList<int>{500, 1200}));
    }

    void macsMatchWhateverTheSpelling_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("lower case with colons") << "aa:bb:cc:dd:ee:0f";
        QTest::newRow("dashes") << "AA-BB-CC-DD-EE-0F";
        QTest::newRow("no separators") << "aabbccddee0f";
    }
    // Case and separators are ignored in the comparison, and the answer is the paired device's own
    // spelling, not the configured one, since that is what the connection uses.
    void macsMatchWhateverTheSpelling()
    {
        QFETCH(QString, configured);
        m_plugins.bluetoothPrinter->devices = kPaired;
        QCOMPARE(*awaitTask(Service::findPairedPrinterMac(configured)).value, QStringLiteral("AA:BB:CC:DD:EE:0F"));
    }

    // The setup column is a keyword that the test turns into a fault in the fake. Each row ends
    // with a disconnect, even where no connection was made, so the clean-up must run on every
    // path.
    void bluetoothFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastCall");
        QTest::newRow("Bluetooth off") << "off" << printerRefusalInPortuguese(Service::bluetoothOffKey) << "disconnect";
        // The message repeats the MAC as configured and lists the devices that are paired, or
        // "nenhum" if there are none, so that the operator can compare them.
        QTest::newRow("not paired")
            << "unpaired"
            << "Impressora configurada (aa-bb-cc-dd-ee-0f) não encontrada nos dispositivos emparelhados. Emparelhados: Cozinha "
               "(11:22:33:44:55:66)."
            << "disconnect";
        QTest::newRow("nothing paired") << "none paired"
                                        << "Impressora configurada (aa-bb-cc-dd-ee-0f) não encontrada nos dispositivos "
                                           "emparelhados. Emparelhados: nenhum."
                                        << "disconnect";
        QTest::newRow("connect refused")
            << "connect"
            << "Não foi possível ligar à impressora Balcao (AA:BB:CC:DD:EE:0F). Verifique se está ligada, emparelhada "
               "e sem outra aplicação ligada a ela."
            << "disconnect";
        QTest::newRow("not active") << "status" << printerRefusalInPortuguese(Service::notActiveKey) << "disconnect";
        QTest::newRow("write refused") << "write" << printerRefusalInPortuguese(Service::notSentKey) << "disconnect";
        QTest::newRow("plug-in missing mid-way") << "missing paired" << printerRefusalInPortuguese(Service::moduleMissingKey) << "disconnect";
        QTest::newRow("permission refused") << "permission" << printerRefusalInPortuguese(Service::bluetoothPermissionKey) << "disconnect";
        // Two faults at once: the write fails and then the disconnect does. The first one explains
        // why nothing was printed, so the second must not replace it.
        QTest::newRow("disconnect failing after an earlier failure keeps it")
            << "write, disconnect fails" << printerRefusalInPortuguese(Service::notSentKey) << "disconnect";
    }
    void bluetoothFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, lastCall);
        FakeBluetoothPrinter &fake = *m_plugins.bluetoothPrinter;
        fake.devices = kPaired;
        // From here each keyword sets its own fault and leaves the rest of the fake working.
        fake.enabled = setup != QLatin1String("off");
        fake.failConnect = setup == QLatin1String("connect");
        fake.staysDisconnected = setup == QLatin1String("status");
        // Matched by its beginning, so that "write" and "write, disconnect fails" both refuse the
        // write; the next line looks at the end for the second fault.
        fake.failWrite = setup.startsWith(QLatin1String("write"));
        fake.failDisconnectAfterConnect = setup.endsWith(QLatin1String("disconnect fails"));
        if (setup == QLatin1String("unpaired")) {
            // Keeps only Cozinha, so there is a paired device but not the configured one.
            fake.devices = {kPaired.first()};
        } else if (setup == QLatin1String("none paired")) {
            fake.devices.clear();
        } else if (setup == QLatin1String("missing paired")) {
            fake.missingOperation = QStringLiteral("paired");
        } else if (setup == QLatin1String("permission")) {
            fake.permissionGranted = false;
            // The plug-in says no, and of the two Bluetooth answers of the system one is granted
            // and one denied; a half grant must not count as permission.
            RuntimePermissions::setForTesting(RuntimePermissions::Status::granted,
                                              RuntimePermissions::BluetoothAnswer{RuntimePermissions::Status::granted,
                                                                                  RuntimePermissions::Status::denied});
        }
        storeSettings(PrinterType::bluetooth, QString(), PrinterPaperSize::mm58, QStringLiteral("aa-bb-cc-dd-ee-0f"));
        const auto outcome = awaitTask(Service::printTextLines({QStringLiteral("x")}));
        QCOMPARE(messageOf(outcome), message);
        QCOMPARE(fake.calls.last(), lastCall);
        // Holds for every row: a reported failure means that no byte reached the printer, so
        // printing again cannot give a second ticket.
        QVERIFY(fake.written.isEmpty());
    }

    void permissionAskedOnceAndCheckedAgain()
    {
        FakeBluetoothPrinter &fake = *m_plugins.bluetoothPrinter;
        RuntimePermissions::setForTesting(RuntimePermissions::Status::denied, RuntimePermissions::BluetoothAnswer{});
        // The plug-in has the last word: the answer is true although the general status is set to
        // denied. The two recorded calls are its check before and its check after the request.
        QCOMPARE(*awaitTask(Service::ensureBluetoothPermission()).value, true);
        QCOMPARE(fake.calls, (QStringList{"permission", "permission"}));
    }

    // A disconnect failing after the ticket went out must not make the operator print twice.
    void disconnectFailureAfterSuccessKeepsTheSuccess()
    {
        FakeBluetoothPrinter &fake = *m_plugins.bluetoothPrinter;
        fake.devices = kPaired;
        fake.failDisconnectAfterConnect = true;
        // The configuration is passed in directly, so nothing has to be stored; the MAC is that of
        // the second paired device.
        const Service::PrinterConfig config{QString(), PrinterType::bluetooth, QStringLiteral("Balcao"),
                                            QStringLiteral("AA:BB:CC:DD:EE:0F"), PrinterPaperSize::mm58};
        // The counterpart of the row in which both the write and the disconnect fail: with the
        // ticket written, the failed disconnect is swallowed and the print counts as done.
        QVERIFY(awaitTask(Service::connectAndWrite(QByteArray("ticket"), config)).ok());
        QCOMPARE(fake.written, QByteArray("ticket"));
        QCOMPARE(fake.calls.last(), QStringLiteral("disconnect"));
    }

    void unavailablePluginGivesThePluginMessage()
    {
        // Takes the place of the fake that init() installed. A plug-in missing from the start must
        // give the same refusal as one that goes missing half-way.
        PluginRegistry::instance().add(std::make_shared<UnavailableBluetoothPrinter>());
        storeSettings(PrinterType::bluetooth, QString(), PrinterPaperSize::mm58, QStringLiteral("AA:BB:CC:DD:EE:0F"));
        QCOMPARE(messageOf(awaitTask(Service::printTextLines({QStringLiteral("x")}))), printerRefusalInPortuguese(Service::moduleMissingKey));
    }

    // The maintained local printer: a real process on a real socket.
    void localPrinterWritesTranscripts()
    {
        // Declared before the process so that it is destroyed after it; the folder must outlast
        // the tool that writes there.
        QTemporaryDir folder;
        QProcess tool;
        // Port 0 lets the system choose a free one, so runs side by side do not collide; the real
        // port is then read from the tool's first line.
        tool.start(QStringLiteral(KIVO_LOCAL_PRINTER), {QStringLiteral("0"), folder.path()});
        QVERIFY(tool.waitForStarted());
        QTRY_VERIFY(tool.canReadLine());
        const QString banner = QString::fromUtf8(tool.readLine()).trimmed();
        // Takes what stands between the first colon and the next comma: a line of the form
        // "name:4321, rest" gives 4321.
        const QString port = banner.section(QLatin1Char(':'), 1).section(QLatin1Char(','), 0, 0);
        // toInt() gives 0 for a text that is no number, so this also catches a first line of
        // another form, and the line itself is shown.
        QVERIFY2(port.toInt() > 0, qPrintable(banner));
        storeSettings(PrinterType::ip, QStringLiteral("127.0.0.1:") + port, PrinterPaperSize::mm80);

        const PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        QVERIFY(awaitTask(Service::printInvoice(invoice, PosDocumentLanguage())).ok());
        QVERIFY(awaitTask(Service::printTextLines({QStringLiteral("Fecho do dia"), QStringLiteral("Total 12,50€")})).ok());
        // The tool reports each ticket with one numbered line. Both lines are awaited before the
        // files are read, so the test does not look for a ticket still on its way.
        QTRY_VERIFY(tool.canReadLine());
        QVERIFY(QString::fromUtf8(tool.readLine()).startsWith(QLatin1String("ticket 1: ")));
        QTRY_VERIFY(tool.canReadLine());
        QVERIFY(QString::fromUtf8(tool.readLine()).startsWith(QLatin1String("ticket 2: ")));

        // A file that cannot be opened reads as empty, so a missing ticket shows up as a failed
        // comparison below.
        const auto read = [&folder](const QString &name) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray ticket = ThermalTicketBuilder::invoiceTicket(invoice, PrinterPaperSize::mm80, PosDocumentLanguage());
        // The .bin file holds the bytes as received; the .txt file holds their decoded lines,
        // joined by line breaks and closed with one more.
        QCOMPARE(read(QStringLiteral("ticket-1.bin")), ticket);
        QCOMPARE(QString::fromUtf8(read(QStringLiteral("ticket-1.txt"))),
                 EscPosTranscript::decode(ticket).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        const QString text = QString::fromUtf8(read(QStringLiteral("ticket-2.txt")));
        // Looks for the euro sign in particular: it has to survive the way into the printer's
        // bytes and back into text.
        QVERIFY2(text.contains(QStringLiteral("<@0 left>Total 12,50€\n")), qPrintable(text));
        // The tool is stopped here, and its end is awaited, so that it is gone before the folder
        // is removed.
        tool.kill();
        tool.waitForFinished();
    }

    // A restart on the same folder numbers on and overwrites nothing of the earlier run.
    void localPrinterNumbersOnAfterARestart()
    {
        QTemporaryDir folder;
        // Succeeds only if every byte was written, so a half-made starting position stops the test
        // at once.
        const auto put = [&folder](const QString &name, const QByteArray &bytes) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // The highest number among the .bin and .txt tickets is 7, so the next one must be 8: the
        // gap between 2 and 7 is not filled, and the .log file with 90 does not count.
        QVERIFY(put(QStringLiteral("ticket-2.bin"), "earlier"));
        QVERIFY(put(QStringLiteral("ticket-7.txt"), "earlier transcript"));
        QVERIFY(put(QStringLiteral("ticket-90.log"), "not a ticket"));
        QProcess tool;
        tool.start(QStringLiteral(KIVO_LOCAL_PRINTER), {QStringLiteral("0"), folder.path()});
        QVERIFY(tool.waitForStarted());
        QTRY_VERIFY(tool.canReadLine());
        const QString banner = QString::fromUtf8(tool.readLine()).trimmed();
        const QString port = banner.section(QLatin1Char(':'), 1).section(QLatin1Char(','), 0, 0);
        QVERIFY2(port.toInt() > 0, qPrintable(banner));
        storeSettings(PrinterType::ip, QStringLiteral("127.0.0.1:") + port, PrinterPaperSize::mm80);

        QVERIFY(awaitTask(Service::printTextLines({QStringLiteral("Depois de reiniciar")})).ok());
        QTRY_VERIFY(tool.canReadLine());
        const QString line = QString::fromUtf8(tool.readLine());
        QVERIFY2(line.startsWith(QLatin1String("ticket 8: ")), qPrintable(line));
        // The new number alone would not show that the old files were left alone, so the content
        // of the earlier transcript is compared as well.
        QFile earlier(folder.filePath(QStringLiteral("ticket-7.txt")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier transcript"));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("ticket-8.bin"))));
        tool.kill();
        tool.waitForFinished();
    }

private:
    // Replaced as a whole by init(); tests reach the fake Bluetooth printer through it to set
    // faults and read the recorded calls.
    FakePlugins m_plugins;
    // Milliseconds of each pause the service asked for, in order, filled by the hook that init()
    // installs.
    QList<int> m_waits;
};

QTEST_MAIN(TestThermalPrinterService)
#include "tst_thermal_printer_service.moc"
