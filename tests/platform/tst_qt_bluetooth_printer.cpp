/*
 * Checks the BlueZ printer plug-in at two levels. The static helpers that read a managed-object
 * tree are fed a hand-built one, so the expected answers for pairing and adapter power come from
 * known data. The asynchronous operations, and one print through ThermalPrinterService, run
 * against the machine itself and expect no powered Bluetooth adapter there. They are awaited one
 * at a time, under a time limit set before each test and put to zero after it.
 */
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_text.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/linux/qt_bluetooth_printer.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/runtime_permissions.h"
#include "pos/documents/printing/thermal_printer_service.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

using Objects = QtBluetoothPrinter::ManagedObjects;
using Interfaces = QtBluetoothPrinter::InterfaceProperties;

QDBusObjectPath path(const char *text)
{
    return QDBusObjectPath(QString::fromLatin1(text));
}

// The result holds a single interface, so an object made here is a device and nothing else: it
// carries no Adapter1 entry that could count as adapter power.
Interfaces device(const QVariantMap &properties)
{
    return Interfaces{{QStringLiteral("org.bluez.Device1"), properties}};
}

// BlueZ's tree on a till with one adapter, a paired printer, a paired phone without a name
// and a printer seen but never paired.
Objects sampleTree(bool powered)
{
    Objects objects;
    // Only this entry depends on the parameter; the three devices are the same whether the adapter
    // is on or off.
    objects.insert(path("/org/bluez/hci0"),
                   Interfaces{{QStringLiteral("org.bluez.Adapter1"), QVariantMap{{QStringLiteral("Powered"), powered}}}});
    objects.insert(path("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_0F"),
                   device({{QStringLiteral("Address"), QStringLiteral("AA:BB:CC:DD:EE:0F")},
                           {QStringLiteral("Name"), QStringLiteral("MTP-II")},
                           {QStringLiteral("Paired"), true}}));
    // Alias is set but Name is not, so the expected name "Telefone" can only come from falling
    // back on the alias.
    objects.insert(path("/org/bluez/hci0/dev_11_22_33_44_55_66"),
                   device({{QStringLiteral("Address"), QStringLiteral("11:22:33:44:55:66")},
                           {QStringLiteral("Alias"), QStringLiteral("Telefone")},
                           {QStringLiteral("Paired"), true}}));
    // Has an address and a name like the first printer, so Paired being false is what must keep it
    // out of the list.
    objects.insert(path("/org/bluez/hci0/dev_99_88_77_66_55_44"),
                   device({{QStringLiteral("Address"), QStringLiteral("99:88:77:66:55:44")},
                           {QStringLiteral("Name"), QStringLiteral("Vizinho")},
                           {QStringLiteral("Paired"), false}}));
    return objects;
}

} // namespace

class TestQtBluetoothPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so each one starts with the
    // same limit.
    void init() { QtBluetoothPrinter::setTimeLimitForTesting(2s); }
    void cleanup() { QtBluetoothPrinter::setTimeLimitForTesting(0ms); }

    void pairedDevicesComeFromTheTree()
    {
        const QList<BluetoothDevice> paired = QtBluetoothPrinter::pairedIn(sampleTree(true));
        QCOMPARE(paired.size(), 2);
        // The phone was inserted after the printer yet is expected first: the list follows the
        // object paths, where dev_11 sorts before dev_AA, and not the order of insertion.
        QCOMPARE(paired.at(0).address, QStringLiteral("11:22:33:44:55:66"));
        QCOMPARE(paired.at(0).name, QStringLiteral("Telefone"));
        QCOMPARE(paired.at(1).address, QStringLiteral("AA:BB:CC:DD:EE:0F"));
        QCOMPARE(paired.at(1).name, QStringLiteral("MTP-II"));
    }

    void adapterPowerDecidesEnabled_data()
    {
        QTest::addColumn<bool>("powered");
        QTest::addColumn<bool>("withAdapter");
        QTest::newRow("powered adapter") << true << true;
        QTest::newRow("adapter off") << false << true;
        // Powered is true here but its adapter is removed, so the expected answer is false: the
        // devices left in the tree must not count as an adapter.
        QTest::newRow("no adapter, devices only") << true << false;
    }

    void adapterPowerDecidesEnabled()
    {
        QFETCH(bool, powered);
        QFETCH(bool, withAdapter);
        Objects objects = sampleTree(powered);
        if (!withAdapter) {
            objects.remove(path("/org/bluez/hci0"));
        }
        QCOMPARE(QtBluetoothPrinter::anyAdapterPowered(objects), powered && withAdapter);
    }

    // A machine without Bluetooth (as in CI): every operation answers no or nothing, in time.
    void withoutAnAdapterEveryOperationAnswersNo()
    {
        QtBluetoothPrinter printer;
        QCOMPARE(*awaitTask(printer.isPermissionGranted()).value, true);
        QCOMPARE(*awaitTask(printer.isEnabled()).value, false);
        QVERIFY(awaitTask(printer.pairedDevices()).value->isEmpty());
        // A malformed address and a well-formed one must end the same way, with false as a value
        // and not with an exception.
        QCOMPARE(*awaitTask(printer.connectTo(QStringLiteral("not a mac"))).value, false);
        QCOMPARE(*awaitTask(printer.connectTo(QStringLiteral("AA:BB:CC:DD:EE:0F"))).value, false);
        QCOMPARE(*awaitTask(printer.isConnected()).value, false);
        QCOMPARE(*awaitTask(printer.write(QByteArray("ticket"))).value, false);
        // Nothing was ever connected, yet disconnecting reports success, so callers may disconnect
        // without checking first.
        QCOMPARE(*awaitTask(printer.disconnect()).value, true);
    }

    // The registered plug-in on such a machine tells the operator to switch Bluetooth on.
    void printingWithoutAnAdapterSaysBluetoothIsOff()
    {
        FakePlugins plugins;
        plugins.install();
        PluginRegistry::instance().add(std::make_shared<QtBluetoothPrinter>());
        // With the permission granted, a refusal cannot be what stops the print, which leaves the
        // adapter state as the cause.
        RuntimePermissions::setForTesting(RuntimePermissions::Status::granted, RuntimePermissions::BluetoothAnswer{});
        AppConfig config;
        config.server = QStringLiteral("backend.example:8443");
        config.printerType = PrinterType::bluetooth;
        config.bluetoothPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:0F");
        config.bluetoothPrinterName = QStringLiteral("Balcao");
        // printTextLines takes only the lines, so the printer type and address must be saved
        // before the call.
        QVERIFY(awaitTask(ConfigService::save(config)).ok());

        const auto outcome = awaitTask(ThermalPrinterService::printTextLines({QStringLiteral("x")}));
        const auto failure = outcome.errorAs<StateError>();
        QVERIFY(failure);
        // The expected text is looked up by key in Portuguese, so the test follows a rewording but
        // fails if another message is shown.
        QCOMPARE(failure->message(), PosText::fromCode(QStringLiteral("pt")).ui(ThermalPrinterService::bluetoothOffKey));
    }
};

QTEST_MAIN(TestQtBluetoothPrinter)
#include "tst_qt_bluetooth_printer.moc"
