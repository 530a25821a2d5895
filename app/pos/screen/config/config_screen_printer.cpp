/*
 * Lets the operator choose a Bluetooth or network printer and its paper width. The handlers change
 * the page's fields and then call refreshPrinter, which derives the checked buttons, the visible
 * rows and the list from those fields. Choosing Bluetooth or pressing the refresh button starts
 * loadPairedPrinters, a coroutine that marks the search as running, waits for the plugin and
 * redraws. buildPrinterSection has to run before the other methods, as they use its widgets.
 */
#include "pos/screen/config/config_screen.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

void ConfigScreen::buildPrinterSection(QWidget *box)
{
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    // The positions carry meaning: 0 is Bluetooth and 1 is IP, both in the connections below and
    // in refreshPrinter.
    m_printerTypeButtons = choiceRow(box, {QStringLiteral("printerBluetooth"), QStringLiteral("printerIp")});
    // Fixed words in every language.
    m_printerTypeButtons.at(0)->setText(QStringLiteral("Bluetooth"));
    m_printerTypeButtons.at(1)->setText(QStringLiteral("IP"));
    connect(m_printerTypeButtons.at(0), &QPushButton::clicked, this, [this] { choosePrinterType(PrinterType::bluetooth); });
    connect(m_printerTypeButtons.at(1), &QPushButton::clicked, this, [this] { choosePrinterType(PrinterType::ip); });

    m_paperButtons = choiceRow(box, {QStringLiteral("paper58"), QStringLiteral("paper80")});
    m_paperButtons.at(0)->setText(QStringLiteral("58mm"));
    m_paperButtons.at(1)->setText(QStringLiteral("80mm"));
    // choiceRow has already connected the button to refresh, and that slot runs first, while the
    // old size is still set. The handler therefore redraws again after changing the size, or the
    // old button would stay checked.
    connect(m_paperButtons.at(0), &QPushButton::clicked, this, [this] {
        m_printerPaperSize = PrinterPaperSize::mm58;
        refreshPrinter();
    });
    connect(m_paperButtons.at(1), &QPushButton::clicked, this, [this] {
        m_printerPaperSize = PrinterPaperSize::mm80;
        refreshPrinter();
    });

    m_bluetoothPicker = new QWidget(box);
    auto *picker = new QVBoxLayout(m_bluetoothPicker);
    picker->setContentsMargins(0, 0, 0, 0);
    m_printersProgress = new QProgressBar(m_bluetoothPicker);
    m_printersProgress->setObjectName(QStringLiteral("printersProgress"));
    // A range from 0 to 0 makes the bar a busy indicator, since the search reports no progress.
    m_printersProgress->setRange(0, 0);
    m_printersProgress->setTextVisible(false);
    picker->addWidget(m_printersProgress);
    m_pairedPrinterRow = new QWidget(m_bluetoothPicker);
    auto *row = new QVBoxLayout(m_pairedPrinterRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_pairedPrinterLabel = new QLabel(m_pairedPrinterRow);
    row->addWidget(m_pairedPrinterLabel);
    m_pairedPrinterBox = new QComboBox(m_pairedPrinterRow);
    m_pairedPrinterBox->setObjectName(QStringLiteral("pairedPrinterSelector"));
    m_pairedPrinterLabel->setBuddy(m_pairedPrinterBox);
    row->addWidget(m_pairedPrinterBox);
    // Keeps the address and not the list position, so the choice survives a reload that returns
    // the printers in another order.
    connect(m_pairedPrinterBox, &QComboBox::activated, this,
            [this](int index) { m_bluetoothMac = m_pairedPrinterBox->itemData(index).toString(); });
    m_refreshListButton = new QPushButton(m_pairedPrinterRow);
    m_refreshListButton->setObjectName(QStringLiteral("refreshPrintersButton"));
    m_refreshListButton->setFlat(true);
    row->addWidget(m_refreshListButton, 0, Qt::AlignLeft);
    connect(m_refreshListButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadPairedPrinters()); });
    picker->addWidget(m_pairedPrinterRow);
    layout->addWidget(m_bluetoothPicker);

    m_printerIpRow = new QWidget(box);
    auto *ipLayout = new QVBoxLayout(m_printerIpRow);
    ipLayout->setContentsMargins(0, 0, 0, 0);
    m_printerIpLabel = new QLabel(m_printerIpRow);
    ipLayout->addWidget(m_printerIpLabel);
    m_printerIpEdit = new QLineEdit(m_printerIpRow);
    m_printerIpEdit->setObjectName(QStringLiteral("printerIpField"));
    m_printerIpEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_printerIpLabel->setBuddy(m_printerIpEdit);
    ipLayout->addWidget(m_printerIpEdit);
    // The text is kept as typed; buildRecord trims it when the record is made.
    connect(m_printerIpEdit, &QLineEdit::textEdited, this, [this](const QString &text) { m_printerIpText = text; });
    layout->addWidget(m_printerIpRow);
}

void ConfigScreen::retranslatePrinter()
{
    m_pairedPrinterLabel->setText(text(QStringLiteral("pairedPrinter")));
    m_refreshListButton->setText(text(QStringLiteral("refreshList")));
    m_printerIpLabel->setText(text(QStringLiteral("printerIp")));
}

void ConfigScreen::refreshPrinter()
{
    m_printerTypeButtons.at(0)->setChecked(m_printerType == PrinterType::bluetooth);
    m_printerTypeButtons.at(1)->setChecked(m_printerType == PrinterType::ip);
    m_paperButtons.at(0)->setChecked(m_printerPaperSize == PrinterPaperSize::mm58);
    m_paperButtons.at(1)->setChecked(m_printerPaperSize == PrinterPaperSize::mm80);

    // Inside the picker the bar and the list swap places on m_loadingPrinters, so no choice can be
    // made from a list that is about to be replaced.
    m_bluetoothPicker->setVisible(m_printerType == PrinterType::bluetooth);
    m_printersProgress->setVisible(m_loadingPrinters);
    m_pairedPrinterRow->setVisible(!m_loadingPrinters);
    {
        // Adding items to an empty combo box makes the first one current by itself. The index is
        // therefore set explicitly after refilling, even when that means -1 for no choice.
        const QSignalBlocker blocker(m_pairedPrinterBox);
        m_pairedPrinterBox->clear();
        for (const BluetoothDevice &printer : m_pairedPrinters) {
            m_pairedPrinterBox->addItem(printer.name + QStringLiteral(" (") + printer.address + QLatin1Char(')'),
                                        printer.address);
        }
        // A chosen address that no listed printer has shows as nothing chosen.
        m_pairedPrinterBox->setCurrentIndex(m_bluetoothMac ? m_pairedPrinterBox->findData(*m_bluetoothMac) : -1);
    }

    m_printerIpRow->setVisible(m_printerType == PrinterType::ip);
    if (m_printerIpEdit->text() != m_printerIpText) {
        m_printerIpEdit->setText(m_printerIpText);
    }
}

// Redraws first so that the picker is already visible when the search starts. Clicking Bluetooth
// again while it is chosen searches again, unless a search is still running.
void ConfigScreen::choosePrinterType(PrinterType type)
{
    m_printerType = type;
    refreshPrinter();
    if (type == PrinterType::bluetooth) {
        TaskRunner::run(this, loadPairedPrinters());
    }
}

QCoro::Task<void> ConfigScreen::loadPairedPrinters()
{
    if (m_loadingPrinters) {
        co_return;
    }
    // Set before the coroutine first suspends, so that a second click during the search returns at
    // the check above.
    m_loadingPrinters = true;
    refreshPrinter();
    // The page can be destroyed while the coroutine waits. After the co_await only locals may be
    // used until self has been checked.
    QPointer<ConfigScreen> self(this);
    std::optional<QList<BluetoothDevice>> printers;
    try {
        printers = co_await plugin<BluetoothPrinter>().pairedDevices();
    } catch (...) {
        // No Bluetooth here, or the list failed: the picker keeps what it had and never
        // blocks saving, which keeps the stored printer.
        printers.reset();
    }
    if (!self) {
        co_return;
    }
    // Cleared after success and failure alike. Left set, it would turn away later searches and
    // keep the list hidden.
    m_loadingPrinters = false;
    // No value means the search failed and the old list stays, while an empty list is a real
    // answer and replaces it. With two printers shown, a failure leaves two and a search that
    // finds none leaves zero.
    if (printers) {
        m_pairedPrinters = *printers;
    }
    refreshPrinter();
}
