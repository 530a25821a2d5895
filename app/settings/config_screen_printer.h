#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "platform/plugins/bluetooth_printer.h"
#include "settings/config_screen_section.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// How the receipt printer is reached, as edited.
struct APP_EXPORT PrinterDraft
{
    PrinterType type = PrinterType::bluetooth;
    PrinterPaperSize paperSize = PrinterPaperSize::mm58;
    std::optional<QString> bluetoothMac;
    std::optional<QString> bluetoothName;
    QString ip;

    bool operator==(const PrinterDraft &) const = default;
};

// The printer section: Bluetooth or IP, the paper width and the printer itself.
class APP_EXPORT ConfigScreenPrinter : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenPrinter(QWidget *parent = nullptr);

    void load(const PrinterDraft &draft); // fills the widgets, emits nothing
    // The name is the listed printer's with the chosen address, else the loaded one while the
    // loaded address stays chosen (the list may be empty or may have failed).
    PrinterDraft draft() const;

    void retranslate(const ConfigScreenTexts &texts) override;

    // Fills the paired-printer list; a failure keeps what was listed.
    QCoro::Task<void> loadPairedPrinters();

private:
    void refresh();
    void chooseType(PrinterType type);

    PrinterDraft m_draft;
    PrinterDraft m_loaded;
    QList<BluetoothDevice> m_pairedPrinters;
    bool m_loadingPrinters = false;

    QList<QPushButton *> m_typeButtons;
    QList<QPushButton *> m_paperButtons;
    QWidget *m_bluetoothPicker = nullptr;
    QProgressBar *m_printersProgress = nullptr;
    QWidget *m_pairedPrinterRow = nullptr;
    QLabel *m_pairedPrinterLabel = nullptr;
    QComboBox *m_pairedPrinterBox = nullptr;
    QPushButton *m_refreshListButton = nullptr;
    QWidget *m_ipRow = nullptr;
    QLabel *m_ipLabel = nullptr;
    QLineEdit *m_ipEdit = nullptr;
};
