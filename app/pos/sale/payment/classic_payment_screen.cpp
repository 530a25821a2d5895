/*
 * Lays out the payment page and links its sections to one shared ClassicPaymentState. The sections
 * report choices as signals, the page turns these into calls on the state or into coroutines, and
 * the state's changed signal brings everything back through refresh(). Lookups for sellers,
 * warehouses and series run alongside and put their rows into the state. Finishing first waits for
 * the tax number check and then lets the state decide between a message, a recorded part and
 * closing the page with a request. Coroutines here keep a QPointer to the page and test it after
 * waiting, because the page can be gone by then.
 */
#include "pos/sale/payment/classic_payment_screen.h"

#include "platform/ui/busy_spinner.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand_header.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_screen_amount.h"
#include "pos/sale/payment/classic_payment_screen_credit_note.h"
#include "pos/sale/payment/classic_payment_screen_customer.h"
#include "pos/sale/payment/classic_payment_screen_details.h"
#include "pos/sale/payment/classic_payment_screen_extras.h"
#include "pos/sale/payment/classic_payment_screen_summary.h"
#include "pos/sale/payment/classic_payment_screen_types.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

ClassicPaymentScreen::ClassicPaymentScreen(ClassicPaymentScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_texts(PosText::of(this))
{
    setObjectName(QStringLiteral("classic-payment-screen"));
    // Must exist before the lookups start: loadSeries() runs at once up to its first wait and
    // reads the document type from the state on the way.
    m_state = new ClassicPaymentState(m_args, m_texts, this);
    // The lookups leave before the page is laid out: their replies land once it is shown.
    TaskRunner::run(this, loadSellers());
    TaskRunner::run(this, loadWarehouses());
    TaskRunner::run(this, loadSeries());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new ClassicCanvas(this);
    m_canvas->setObjectName(QStringLiteral("payment-canvas"));
    m_canvas->setBackground(QStringLiteral(":/assets/classic/pos_base.png"));
    layout->addWidget(m_canvas, 1);

    auto *brand = new ClassicBrandHeader(m_canvas);
    brand->setBrand(m_args.brand);
    ClassicPaymentLook::place(m_canvas, brand, QRect(10, 4, 255, 70));
    ClassicPaymentLook::label(m_canvas, m_args.operatorUser, QRect(14, 62, 250, 15))
        ->setObjectName(QStringLiteral("payment-operator"));
    ClassicPaymentLook::button(m_canvas, QStringLiteral("payment-back"), m_texts.ui(QStringLiteral("back")),
                               ClassicPaymentLook::greySprite, QRect(284, 20, 175, 45), 12, [this] {
                                   if (auto *navigator = Navigator::of(this)) {
                                       navigator->popRoute(this);
                                   }
                               });
    // When the position is hidden, both its caption and its value are left out.
    if (!m_args.hidePosition) {
        // An order card gets a value box 80 wide instead of 52. "Comanda" and "Posição" are shown
        // in the page's language, any other kind as it came.
        const bool orderCard = m_args.positionKind == u"Comanda";
        QString kind = m_args.positionKind;
        if (orderCard) {
            kind = m_texts.ui(QStringLiteral("command"));
        } else if (m_args.positionKind == u"Posição") {
            kind = m_texts.ui(QStringLiteral("position"));
        }
        auto *kindLabel = ClassicPaymentLook::label(m_canvas, kind, QRect(14, 101, 65, 20), 14, true);
        kindLabel->setObjectName(QStringLiteral("payment-position-kind"));
        // The style is read back, changed and set again, so the size, weight and colour given by
        // label() are kept.
        ClassicLabelStyle kindStyle = kindLabel->style();
        kindStyle.shrinkToFit = true;
        kindLabel->setStyle(kindStyle);
        auto *position = ClassicPaymentLook::label(m_canvas, m_args.position, QRect(81, 90, orderCard ? 80 : 52, 25), 23,
                                                   false, Qt::AlignCenter);
        position->setObjectName(QStringLiteral("payment-position"));
        ClassicLabelStyle positionStyle = position->style();
        positionStyle.background = QColor(Qt::white);
        positionStyle.shrinkToFit = true;
        position->setStyle(positionStyle);
    }
    ClassicPaymentLook::rule(m_canvas, QRect(740, 90, 1, 321));
    ClassicPaymentLook::label(m_canvas, QStringLiteral("▲"), QRect(8, 528, 34, 32), 35, false, Qt::AlignCenter);
    ClassicPaymentLook::label(m_canvas, QStringLiteral("▼"), QRect(8, 565, 34, 32), 35, false, Qt::AlignCenter);

    m_types = new ClassicPaymentScreenTypes(m_canvas, m_state, m_texts);
    m_amount = new ClassicPaymentScreenAmount(m_canvas, m_state, m_texts);
    m_summary = new ClassicPaymentScreenSummary(m_canvas, m_state, m_texts);
    m_details = new ClassicPaymentScreenDetails(m_canvas, m_state, m_texts);
    m_creditNote = new ClassicPaymentScreenCreditNote(m_canvas, m_state, m_texts);
    m_customer = new ClassicPaymentScreenCustomer(m_canvas, m_state, m_texts);
    m_extras = new ClassicPaymentScreenExtras(m_canvas, m_state, m_texts);
    // Result and exception are both dropped: this check is started for its effect on the customer
    // data and its messages, while finish() asks again and does use the answer.
    connect(m_customer, &ClassicPaymentScreenCustomer::taxIdCheckWanted, this, [this] {
        TaskRunner::run<bool>(this, validateCustomerVat(), [](bool) {}, [](std::exception_ptr) {});
    });
    connect(m_extras, &ClassicPaymentScreenExtras::discountPressed, this, [this] { TaskRunner::run(this, applyDiscount()); });
    connect(m_extras, &ClassicPaymentScreenExtras::notesPressed, this,
            [this] { TaskRunner::run(this, pending(m_texts.ui(QStringLiteral("notes")))); });

    // Kept in a member because refresh() marks it as selected while partial lines are chosen.
    m_partial = ClassicPaymentLook::button(m_canvas, QStringLiteral("payment-partial"),
                                           m_texts.ui(QStringLiteral("partial")), ClassicPaymentLook::greySprite,
                                           QRect(284, 94, 175, 45), 12, [this] { TaskRunner::run(this, selectPartial()); });
    // Without a join handler there is no button at all; joinTables() tests the handler again for
    // itself.
    if (m_args.onJoinTables) {
        ClassicPaymentLook::button(m_canvas, QStringLiteral("payment-join"), m_texts.ui(QStringLiteral("joinTables")),
                                   ClassicPaymentLook::greySprite, QRect(284, 148, 175, 45), 12,
                                   [this] { TaskRunner::run(this, joinTables()); });
    }

    // While a discount or a join runs the page is only a progress indicator.
    m_busy = new BusySpinner(48, QColor(0x21, 0x71, 0x85), this);
    m_busy->setObjectName(QStringLiteral("payment-busy"));
    layout->addWidget(m_busy, 0, Qt::AlignCenter);
    connect(m_types, &ClassicPaymentScreenTypes::documentTypeChosen, this, &ClassicPaymentScreen::chooseDocumentType);
    connect(m_types, &ClassicPaymentScreenTypes::paymentChosen, this, &ClassicPaymentScreen::choosePayment);
    connect(m_amount, &ClassicPaymentScreenAmount::finishPressed, this,
            [this] { TaskRunner::run(this, finish()); });
    // Connected only now because refresh() uses every section, the partial button and the spinner,
    // which must all exist. The direct call after it shows whatever the state took in before the
    // connection was made.
    connect(m_state, &ClassicPaymentState::changed, this, &ClassicPaymentScreen::refresh);
    refresh();
}

// Child objects are deleted later, by the base class, when this class's own members are already
// destroyed. A signal sent then would run a slot on a half-destroyed page, so the connections are
// cut while the page is still whole.
ClassicPaymentScreen::~ClassicPaymentScreen()
{
    // Fields losing focus while the page is torn down must not start a check on it.
    for (QObject *source : std::initializer_list<QObject *>{m_state, m_customer, m_extras, m_types, m_amount}) {
        // Null for signal and method matches every connection from this source to the page,
        // including the lambdas that have the page as their context.
        disconnect(source, nullptr, this, nullptr);
    }
}

// Rebuilds the view from the state alone and can run any number of times. The offset is worked out
// once from the customer section and given to both the extras and the details, so the two are
// placed with the same value.
void ClassicPaymentScreen::refresh()
{
    const int offset = ClassicPaymentScreenCustomer::offsetFor(*m_state);
    // Canvas and spinner take opposite values of busy(), so just one of them is shown.
    m_canvas->setVisible(!m_state->busy());
    m_busy->setVisible(m_state->busy());
    m_customer->refresh();
    m_extras->refresh(offset);
    m_partial->setSelected(!m_state->partialLines().isEmpty());
    m_types->refresh();
    m_amount->refresh();
    m_summary->refresh();
    m_details->refresh(offset);
    m_creditNote->refresh();
}

void ClassicPaymentScreen::chooseDocumentType(const QString &code)
{
    // The state changes first, since loadSeries() asks it for the type to look up.
    m_state->selectDocumentType(code);
    TaskRunner::run(this, loadSeries());
}

void ClassicPaymentScreen::choosePayment(const QString &code)
{
    // Series are read again only when the state answers true to the new payment type.
    if (m_state->selectPayment(code)) {
        TaskRunner::run(this, loadSeries());
    }
}

void ClassicPaymentScreen::showMessage(const QString &text)
{
    SnackBar::show(this, text);
}

QCoro::Task<void> ClassicPaymentScreen::loadSeries()
{
    QPointer<ClassicPaymentScreen> self(this);
    const QString type = m_state->document().documentType();
    // The number goes back with either the rows or the failure, so the state can match the answer
    // to its load. Two quick type changes leave two requests under way, and their replies may land
    // in either order.
    const int ticket = m_state->document().startSeriesLoad();
    std::optional<QString> reply;
    try {
        reply = co_await PosJqEntityService::readLookup(QStringLiteral("Lookup.DocumentSeries"), m_args.session, type);
    } catch (...) {
        // The page can be deleted while the request is under way, and m_state goes with it, so
        // even the failure is reported only after this test.
        if (self) {
            m_state->document().seriesFailed(ticket);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    m_state->document().seriesLoaded(ticket, type, lookupRows(reply));
}

QCoro::Task<void> ClassicPaymentScreen::finish()
{
    // A press during a join or a running tax number lookup is ignored, not queued; the user has to
    // press again.
    if (m_state->extras().joinRunning() || m_state->customer().validatingTaxId()) {
        co_return;
    }
    QPointer<ClassicPaymentScreen> self(this);
    const bool accepted = co_await validateCustomerVat();
    // A false answer stops here, before the state has been asked to finish, so nothing is
    // recorded.
    if (!self || !accepted) {
        co_return;
    }
    const ClassicPaymentState::FinishOutcome outcome = m_state->finish();
    switch (outcome.kind) {
    case ClassicPaymentState::FinishOutcome::Kind::message:
        showMessage(outcome.message);
        break;
    // The page stays open, with neither a message nor a pop.
    case ClassicPaymentState::FinishOutcome::Kind::partRecorded:
        break;
    case ClassicPaymentState::FinishOutcome::Kind::close:
        if (auto *navigator = Navigator::of(this)) {
            // Packed as the request type itself, so the receiver unpacks it with
            // value<ClassicPaymentRequest>().
            navigator->popRoute(this, QVariant::fromValue(outcome.request));
        }
        break;
    }
}
