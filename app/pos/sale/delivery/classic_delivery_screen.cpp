/*
 * Builds the delivery page, where an address is typed or picked from the customer's stored ones
 * and shown on a map. Every way to change the address goes through the address field: locate()
 * copies its trimmed text to the map, at once for a button, the return key or a list click, and
 * after a pause for typing. load() fetches the stored addresses once, when the screen opens with a
 * customer, and refresh() carries m_addresses, m_loading and m_message into the widgets.
 * openMaps() hands the field's text to an outside map application and leaves the embedded map
 * alone.
 */
#include "pos/sale/delivery/classic_delivery_screen.h"

#include "controls/entity_map_address.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand_header.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/delivery/classic_delivery_address_delegate.h"
#include "pos/sale/delivery/classic_delivery_map.h"
#include "pos/sale/payment/classic_payment_look.h"

#include <QColor>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QStandardItemModel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {
constexpr std::chrono::milliseconds deliveryDefaultDebounce(700);
// Shared by all screens of the process and read once in each constructor, so a new value reaches
// only screens made afterwards.
std::optional<std::chrono::milliseconds> deliveryDebounceOverride;

const QRect deliveryListRect(20, 215, 285, 330);
} // namespace

ClassicDeliveryScreen::ClassicDeliveryScreen(GlobalData data, std::optional<PosEntitySearchResult> customer,
                                             ClassicBrand brand, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_customer(std::move(customer))
{
    namespace Look = ClassicPaymentLook;
    const PosText texts = PosText::of(this);
    setObjectName(QStringLiteral("delivery-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *canvas = new ClassicCanvas(this);
    canvas->setObjectName(QStringLiteral("delivery-canvas"));
    canvas->setBackground(QStringLiteral(":/assets/classic/pos_base.png"));
    layout->addWidget(canvas, 1);

    auto *header = new ClassicBrandHeader(canvas);
    header->setBrand(brand);
    Look::place(canvas, header, QRect(10, 4, 255, 70));
    Look::label(canvas, texts.ui(QStringLiteral("delivery")), QRect(14, 62, 250, 15))
        ->setObjectName(QStringLiteral("delivery-title"));
    // Without a Navigator above the screen the button does nothing.
    Look::button(canvas, QStringLiteral("delivery-back"), texts.ui(QStringLiteral("back")), Look::greySprite,
                 QRect(284, 20, 175, 45), 14, [this] {
                     if (auto *navigator = Navigator::of(this)) {
                         navigator->popRoute(this);
                     }
                 });
    Look::label(canvas, texts.ui(QStringLiteral("deliveryAddress")), QRect(20, 88, 500, 28), 20, true)
        ->setObjectName(QStringLiteral("delivery-heading"));
    Look::label(canvas, texts.ui(QStringLiteral("entity")), QRect(20, 124, 85, 26), 14, true);
    Look::label(canvas, customerText(m_customer), QRect(110, 124, 700, 26), 14)
        ->setObjectName(QStringLiteral("delivery-customer"));
    Look::label(canvas, texts.ui(QStringLiteral("address")), QRect(20, 162, 85, 32), 14, true);
    m_address = Look::field(canvas, QStringLiteral("delivery-address"), QRect(110, 162, 540, 32), 14);
    Look::button(canvas, QStringLiteral("delivery-locate"), texts.ui(QStringLiteral("locate")), Look::greySprite,
                 QRect(665, 158, 135, 40), 13, [this] { locate(); });
    Look::button(canvas, QStringLiteral("delivery-clear"), texts.ui(QStringLiteral("clear")), Look::greySprite,
                 QRect(815, 158, 135, 40), 13, [this] {
                     // Emptying the field starts the debounce timer through textChanged; locate()
                     // stops it again and brings the map's hint back at once.
                     m_address->clear();
                     locate();
                 });
    Look::rule(canvas, QRect(20, 206, 930, 1));

    m_model = new QStandardItemModel(this);
    m_list = new QListView(canvas);
    m_list->setObjectName(QStringLiteral("delivery-addresses"));
    m_list->setModel(m_model);
    // The delegate expects the address under the display role and the code under Qt::UserRole, as
    // refresh() fills them.
    m_list->setItemDelegate(new ClassicDeliveryAddressDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    Look::place(canvas, m_list, deliveryListRect);
    m_spinner = new BusySpinner(36, QColor(0x21, 0x71, 0x85), canvas);
    m_spinner->setObjectName(QStringLiteral("delivery-loading"));
    // Half of the 36 pixel spinner is 18. The list's centre is (162, 379) in whole pixels, so the
    // spinner's corner lands at (144, 361).
    Look::place(canvas, m_spinner, QRect(deliveryListRect.center().x() - 18, deliveryListRect.center().y() - 18, 36, 36));
    m_map = new ClassicDeliveryMap(canvas);
    Look::place(canvas, m_map, QRect(340, 215, 610, 330));
    Look::button(canvas, QStringLiteral("delivery-open-maps"), texts.ui(QStringLiteral("openGoogleMaps")),
                 Look::greySprite, QRect(750, 553, 200, 40), 13, [this] { TaskRunner::run(this, openMaps()); });
    m_messageLabel = Look::label(canvas, QString(), QRect(20, 553, 700, 40), 14, true);
    m_messageLabel->setObjectName(QStringLiteral("delivery-message"));

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(debounce());
    connect(m_debounce, &QTimer::timeout, this, &ClassicDeliveryScreen::locate);
    // start() on a running timer begins the interval anew, so the map follows 700 ms after the
    // last change and not after every key. Without this each key would rebuild the web view.
    connect(m_address, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    connect(m_address, &QLineEdit::returnPressed, this, &ClassicDeliveryScreen::locate);
    // setText() starts the debounce timer when the text changes; the locate() right after it
    // cancels that wait and moves the map immediately.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_address->setText(index.data().toString());
        locate();
    });
    // Needed for a screen without a customer, where load() never runs: it hides the spinner and
    // the empty message.
    refresh();
    if (m_customer) {
        TaskRunner::run(this, load());
    }
}

ClassicDeliveryScreen::~ClassicDeliveryScreen()
{
    // The timer is a child object and is deleted only later, in the QObject destructor, so it is
    // still valid here.
    m_debounce->stop();
}

// Joins name and tax id, leaving out whichever is blank: "Loja" with a blank tax id gives "Loja"
// with no separator. The code appears only when both are blank, and no customer gives an empty
// text.
QString ClassicDeliveryScreen::customerText(const std::optional<PosEntitySearchResult> &customer)
{
    if (!customer) {
        return {};
    }
    QStringList parts;
    for (const QString &part : {customer->name.trimmed(), customer->taxId.trimmed()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.isEmpty() ? customer->code : parts.join(QStringLiteral(" · "));
}

std::chrono::milliseconds ClassicDeliveryScreen::debounce()
{
    return deliveryDebounceOverride.value_or(deliveryDefaultDebounce);
}

void ClassicDeliveryScreen::setDebounceForTesting(std::optional<std::chrono::milliseconds> delay)
{
    deliveryDebounceOverride = delay;
}

QString ClassicDeliveryScreen::mapQuery() const
{
    return m_map->query();
}

// True between a change of the text and the locate() that follows it.
bool ClassicDeliveryScreen::hasPendingLocate() const
{
    return m_debounce->isActive();
}

// Stops the timer first, so a pending timeout does not repeat the work after a direct call. A text
// that differs only in outer blanks leaves the map as it is, because the trimmed query is equal.
void ClassicDeliveryScreen::locate()
{
    m_debounce->stop();
    m_map->setQuery(m_address->text().trimmed());
}

QCoro::Task<void> ClassicDeliveryScreen::load()
{
    // m_loading is set before the first wait, so a second call during a read ends here. The
    // customer check protects the dereference of m_customer further down.
    if (m_loading || !m_customer) {
        co_return;
    }
    // The screen can be closed while the read is under way; after the wait no member may be
    // touched until self has been checked, in the catch path as well.
    QPointer<ClassicDeliveryScreen> self(this);
    m_loading = true;
    m_message.clear();
    refresh();
    try {
        const std::optional<QString> reply = co_await PosService::readEntityAddresses(m_data, m_customer->code);
        if (!self) {
            co_return;
        }
        // No reply is treated like a reply without usable addresses: the list is empty and the
        // operator sees "noAddressesForEntity".
        m_addresses = reply ? parseDeliveryAddresses(*reply) : QList<ClassicDeliveryAddress>();
        m_message = m_addresses.isEmpty() ? PosText::of(this).ui(QStringLiteral("noAddressesForEntity")) : QString();
    } catch (...) {
        if (!self) {
            co_return;
        }
        // The exception is turned into text for the message label and goes no further; m_addresses
        // stays as it was.
        m_message = QuenzorErrorText::forDisplay(std::current_exception());
    }
    m_loading = false;
    refresh();
}

QCoro::Task<void> ClassicDeliveryScreen::openMaps()
{
    // Reads the field and not the map's query, so text typed within the debounce pause already
    // counts. A blank field does nothing.
    const QString address = m_address->text().trimmed();
    if (address.isEmpty()) {
        co_return;
    }
    QPointer<ClassicDeliveryScreen> self(this);
    // Stays false when launch() throws, so an exception and a plain refusal end in the same
    // notice.
    bool opened = false;
    try {
        opened = co_await plugin<UrlLauncher>().launch(entityGoogleMapsSearchUri(address));
    } catch (const std::exception &error) {
        qWarning("Map application not opened: %s", error.what());
    }
    // The launch is awaited, so the screen may be gone by now; then there is nothing to show the
    // notice on.
    if (self && !opened) {
        SnackBar::show(this, PosText::of(this).ui(QStringLiteral("mapsOpenFailed")));
    }
}

void ClassicDeliveryScreen::refresh()
{
    // The rows are rebuilt from m_addresses on each call, so none appears twice.
    m_model->clear();
    for (const ClassicDeliveryAddress &address : std::as_const(m_addresses)) {
        auto *item = new QStandardItem(address.address);
        item->setData(address.code, Qt::UserRole);
        item->setEditable(false);
        // The model takes ownership of the item and deletes it at the next clear().
        m_model->appendRow(item);
    }
    m_spinner->setVisible(m_loading);
    // While loading, the label is emptied and hidden, so a message never stands beside the
    // spinner.
    m_messageLabel->setText(m_loading ? QString() : m_message);
    m_messageLabel->setVisible(!m_loading && !m_message.isEmpty());
}
