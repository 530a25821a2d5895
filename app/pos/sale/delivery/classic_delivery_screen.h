#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/sale/delivery/classic_delivery_address.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class ClassicDeliveryMap;
class ClassicLabel;
class BusySpinner;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTimer;

// Where a sale goes: the customer's stored addresses, an address field whose text the map
// follows 700 ms after the last keystroke, and the same address in the external map
// application. Changes nothing in the sale.
class APP_EXPORT ClassicDeliveryScreen : public QWidget
{
    Q_OBJECT
public:
    ClassicDeliveryScreen(GlobalData data, std::optional<PosEntitySearchResult> customer, ClassicBrand brand,
                          QWidget *parent = nullptr);
    ~ClassicDeliveryScreen() override;

    // Name and tax id joined by " · " (each when not blank), else the code; empty without one.
    static QString customerText(const std::optional<PosEntitySearchResult> &customer);

    // 700 ms; tests shorten it. nullopt restores it.
    static std::chrono::milliseconds debounce();
    static void setDebounceForTesting(std::optional<std::chrono::milliseconds> delay);

    QList<ClassicDeliveryAddress> addresses() const { return m_addresses; }
    QString message() const { return m_message; }
    bool isLoading() const { return m_loading; }
    QString mapQuery() const;
    // Whether a move of the map waits for the typing to pause.
    bool hasPendingLocate() const;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> openMaps();
    void locate();
    void refresh();

    GlobalData m_data;
    std::optional<PosEntitySearchResult> m_customer;
    QList<ClassicDeliveryAddress> m_addresses;
    bool m_loading = false;
    QString m_message;

    QLineEdit *m_address = nullptr;
    QTimer *m_debounce = nullptr;
    QStandardItemModel *m_model = nullptr;
    QListView *m_list = nullptr;
    BusySpinner *m_spinner = nullptr;
    ClassicLabel *m_messageLabel = nullptr;
    ClassicDeliveryMap *m_map = nullptr;
};
