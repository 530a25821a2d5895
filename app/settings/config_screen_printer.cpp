/*
 * Lets the operator choose between a Bluetooth and an IP printer, the paper width, and the paired
 * device or address. Operator input changes the draft and then emits edited(); refresh() goes the
 * other way and brings the widgets in line with the draft, the paired list and the loading flag.
 * The paired list arrives asynchronously from the Bluetooth plugin, so the section may be redrawn,
 * or even destroyed, while a request is under way. The device name is not tracked during editing
 * but worked out when the draft is read.
 */
#include "settings/config_screen_printer.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ConfigScreenPrinter::ConfigScreenPrinter(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("printerSection"), parent)
{
    QVBoxLayout *layout = body();
    // The positions matter: refresh() relies on 0 being Bluetooth and 1 being IP.
    m_typeButtons = choiceRow({QStringLiteral("printerBluetooth"), QStringLiteral("printerIp")});
    // Fixed words in every language.
    m_typeButtons.at(0)->setText(QStringLiteral("Bluetooth"));
    m_typeButtons.at(1)->setText(QStringLiteral("IP"));
    connect(m_typeButtons.at(0), &QPushButton::clicked, this, [this] { chooseType(PrinterType::bluetooth); });
    connect(m_typeButtons.at(1), &QPushButton::clicked, this, [this] { chooseType(PrinterType::ip); });

    m_paperButtons = choiceRow({QStringLiteral("paper58"), QStringLiteral("paper80")});
    m_paperButtons.at(0)->setText(QStringLiteral("58mm"));
    m_paperButtons.at(1)->setText(QStringLiteral("80mm"));
    // Runs parallel to the paper buttons, index 0 for 58mm and 1 for 80mm. A further button needs
    // a further entry here, or the loop reads past the array.
    const PrinterPaperSize sizes[] = {PrinterPaperSize::mm58, PrinterPaperSize::mm80};
    for (int i = 0; i < m_paperButtons.size(); ++i) {
        // Captured by value, since the loop is long over when the button is clicked.
        const PrinterPaperSize size = sizes[i];
        connect(m_paperButtons.at(i), &QPushButton::clicked, this, [this, size] {
            m_draft.paperSize = size;
            refresh();
            Q_EMIT edited();
        });
    }

    m_bluetoothPicker = new QWidget(this);
    auto *picker = new QVBoxLayout(m_bluetoothPicker);
    picker->setContentsMargins(0, 0, 0, 0);
    m_printersProgress = new QProgressBar(m_bluetoothPicker);
    m_printersProgress->setObjectName(QStringLiteral("printersProgress"));
    // An empty range makes the bar a busy indicator without a percentage.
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
    // activated comes only from the operator's choice, so refilling the box in refresh() does not
    // count as an edit.
    connect(m_pairedPrinterBox, &QComboBox::activated, this, [this](int index) {
        m_draft.bluetoothMac = m_pairedPrinterBox->itemData(index).toString();
        Q_EMIT edited();
    });
    m_refreshListButton = new QPushButton(m_pairedPrinterRow);
    m_refreshListButton->setObjectName(QStringLiteral("refreshPrintersButton"));
    m_refreshListButton->setIcon(KivoIcons::refresh(KivoStyle::primary()));
    KivoStyle::setKind(m_refreshListButton, KivoStyle::Kind::textButton);
    row->addWidget(m_refreshListButton, 0, Qt::AlignLeft);
    connect(m_refreshListButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadPairedPrinters()); });
    picker->addWidget(m_pairedPrinterRow);
    layout->addWidget(m_bluetoothPicker);

    m_ipRow = new QWidget(this);
    auto *ipLayout = new QVBoxLayout(m_ipRow);
    ipLayout->setContentsMargins(0, 0, 0, 0);
    m_ipLabel = new QLabel(m_ipRow);
    ipLayout->addWidget(m_ipLabel);
    m_ipEdit = new QLineEdit(m_ipRow);
    m_ipEdit->setObjectName(QStringLiteral("printerIpField"));
    m_ipEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_ipLabel->setBuddy(m_ipEdit);
    ipLayout->addWidget(m_ipEdit);
    // textEdited is not emitted by setText(), so loading a draft does not report a change.
    connect(m_ipEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.ip = text;
        Q_EMIT edited();
    });
    layout->addWidget(m_ipRow);
}

void ConfigScreenPrinter::load(const PrinterDraft &draft)
{
    m_draft = draft;
    // Kept apart from the edited draft, because draft() needs the loaded address and name after
    // the choice has moved on.
    m_loaded = draft;
    refresh();
}

PrinterDraft ConfigScreenPrinter::draft() const
{
    PrinterDraft out = m_draft;
    // Whatever name the draft carried may belong to an earlier choice, so it is looked up afresh.
    // If the loaded printer was "Front" and a listed "Kitchen" is chosen, the result says
    // "Kitchen"; going back to the loaded address gives "Front" again even if the list lacks it.
    // Any other unlisted address gets no name.
    out.bluetoothName.reset();
    if (out.bluetoothMac) {
        for (const BluetoothDevice &printer : m_pairedPrinters) {
            if (printer.address == *out.bluetoothMac) {
                out.bluetoothName = printer.name;
                break;
            }
        }
        if (!out.bluetoothName && out.bluetoothMac == m_loaded.bluetoothMac) {
            out.bluetoothName = m_loaded.bluetoothName;
        }
    }
    return out;
}

void ConfigScreenPrinter::retranslate(const ConfigScreenTexts &texts)
{
    setHeading(texts.text(QStringLiteral("printer")));
    m_pairedPrinterLabel->setText(texts.text(QStringLiteral("pairedPrinter")));
    m_refreshListButton->setText(texts.text(QStringLiteral("refreshList")));
    m_ipLabel->setText(texts.text(QStringLiteral("printerIp")));
}

void ConfigScreenPrinter::refresh()
{
    m_typeButtons.at(0)->setChecked(m_draft.type == PrinterType::bluetooth);
    m_typeButtons.at(1)->setChecked(m_draft.type == PrinterType::ip);
    m_paperButtons.at(0)->setChecked(m_draft.paperSize == PrinterPaperSize::mm58);
    m_paperButtons.at(1)->setChecked(m_draft.paperSize == PrinterPaperSize::mm80);

    m_bluetoothPicker->setVisible(m_draft.type == PrinterType::bluetooth);
    m_printersProgress->setVisible(m_loadingPrinters);
    m_pairedPrinterRow->setVisible(!m_loadingPrinters);
    {
        const QSignalBlocker blocker(m_pairedPrinterBox);
        // Emptying and filling the box moves its current index, and the first item added becomes
        // current. The index is therefore set explicitly afterwards, with signals held back
        // throughout.
        m_pairedPrinterBox->clear();
        for (const BluetoothDevice &printer : m_pairedPrinters) {
            m_pairedPrinterBox->addItem(printer.name + QStringLiteral(" (") + printer.address + QLatin1Char(')'),
                                        printer.address);
        }
        // A chosen address that no listed printer has shows as nothing chosen.
        m_pairedPrinterBox->setCurrentIndex(m_draft.bluetoothMac ? m_pairedPrinterBox->findData(*m_draft.bluetoothMac)
                                                                 : -1);
    }

    m_ipRow->setVisible(m_draft.type == PrinterType::ip);
    // Setting the same text again would move the cursor to the end, for instance when the paired
    // list arrives while an address is being typed.
    if (m_ipEdit->text() != m_draft.ip) {
        m_ipEdit->setText(m_draft.ip);
    }
}

void ConfigScreenPrinter::chooseType(PrinterType type)
{
    m_draft.type = type;
    // Clicking a checkable button that is already checked unchecks it; this puts the marks back to
    // match the draft.
    refresh();
    Q_EMIT edited();
    if (type == PrinterType::bluetooth) {
        TaskRunner::run(this, loadPairedPrinters());
    }
}

// A call made while another is waiting returns at once, so two replies never compete for the list.
// The chosen address is not touched, so it survives a list that does not contain it.
QCoro::Task<void> ConfigScreenPrinter::loadPairedPrinters()
{
    if (m_loadingPrinters) {
        co_return;
    }
    m_loadingPrinters = true;
    refresh();
    // Taken before the wait, because the section can be destroyed during it. After the wait no
    // member may be used until this pointer has been checked.
    QPointer<ConfigScreenPrinter> self(this);
    // Empty means the request failed, which differs from a successful reply without devices: that
    // one does clear the list.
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
    // Cleared after success and failure alike; otherwise the progress bar would stay and later
    // loads would be refused.
    m_loadingPrinters = false;
    if (printers) {
        m_pairedPrinters = *printers;
    }
    refresh();
}
