/*
 * Holds the amounts of a payment and decides what a key, a choice or the closing press does to
 * them. The payable total comes from the partial lines when there are some, else from the whole
 * ticket, and the remainder, the change and the limits derive from it on demand. Typed text
 * becomes a recorded part through addPaymentPart(), or goes straight into the request that
 * finish() builds. Methods that alter the amounts emit changed(), after which the views read the
 * state again.
 */
#include "pos/sale/payment/classic_payment_state.h"

#include "pos/documents/pos_payment_words.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_payment_method_names.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The one method that may exceed what is due and give change; a document without payment also
// falls back to it.
const QString cashCode = QStringLiteral("N");

bool isDigitKey(const QString &key)
{
    return key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9';
}
} // namespace

// m_texts is declared before m_document, so the document receives the filled member and not the
// moved-from parameter.
ClassicPaymentState::ClassicPaymentState(const ClassicPaymentScreenArgs &args, PosText texts, QObject *parent)
    : QObject(parent)
    , m_texts(std::move(texts))
    , m_document(args.documentType, m_texts, [this] { Q_EMIT changed(); })
    , m_customer(args, [this] { Q_EMIT changed(); })
    , m_extras(args.seller, [this] { Q_EMIT changed(); })
    , m_currentLines(args.lines)
    , m_currentTotal(args.totalCents)
{
    m_amountText = PosNumbers::formatCents(m_currentTotal);
    // The partial lines must be stored before the amount is formatted, because payableTotalCents()
    // reads them.
    if (!args.partialLines.isEmpty()) {
        m_partialLines = args.partialLines;
        m_amountText = PosNumbers::formatCents(payableTotalCents());
    }
}

QString ClassicPaymentState::paymentLabel(const QString &code) const
{
    return PosPaymentWords::shown(m_texts, ClassicPaymentDocument::normalizedType(code));
}

qint64 ClassicPaymentState::payableTotalCents() const
{
    if (m_partialLines.isEmpty()) {
        return m_currentTotal;
    }
    qint64 sum = 0;
    for (const PosPartialCloseLine &line : m_partialLines) {
        sum += PosNumbers::moneyCents(line.toLinhaPos().valorLinhaTotal);
    }
    return sum;
}

qint64 ClassicPaymentState::discountCents() const
{
    // In the basis of the prices beside it (tax included), as the paper states it: what every
    // line's quantity x unit value comes to, less what it is charged.
    // A partial close states the discount of the part it charges, as its paper does.
    QList<LinhaPos> charged;
    for (const PosPartialCloseLine &part : m_partialLines) {
        charged.append(part.toLinhaPos());
    }
    qint64 sum = 0;
    for (const LinhaPos &line : m_partialLines.isEmpty() ? m_currentLines : charged) {
        if (line.valorLinhaTotal.trimmed().isEmpty()) {
            continue;
        }
        // For example, 3 x 1,50 gives 450 cents; charged at 4,05 the line adds 45. A line charged
        // above its gross adds nothing, so it cannot offset another line's discount.
        const double gross = PosNumbers::parseMoney(line.quantidade) * double(PosNumbers::moneyCents(line.valor));
        const qint64 total = PosNumbers::moneyCents(line.valorLinhaTotal);
        // Without a stated discount a cent is rounding; with one, every cent counts, as on paper.
        const bool stated = PosNumbers::parseMoney(line.desconto) > 0;
        // The range tests come before llround, whose result is unspecified for values that do not
        // fit. With no stated discount, 333 against 332 is skipped as rounding, while 334 against
        // 332 adds 2.
        if (!std::isfinite(gross) || std::abs(gross) > 9e15 || std::llround(gross) - total < (stated ? 1 : 2)) {
            continue;
        }
        sum += std::llround(gross) - total;
    }
    return sum;
}

qint64 ClassicPaymentState::paymentPartsTotalCents() const
{
    qint64 sum = 0;
    for (const PosInvoicePaymentPart &part : m_paymentParts) {
        sum += PosNumbers::moneyCents(part.amount);
    }
    return sum;
}

qint64 ClassicPaymentState::typedAmountCents() const
{
    return PosNumbers::moneyCents(m_amountText);
}

bool ClassicPaymentState::typedAmountReads() const
{
    // A mark just typed waits for its decimals: "12," is 12.
    QString text = m_amountText;
    if (text.endsWith(QLatin1Char(','))) {
        text.chop(1);
    }
    // An empty box counts as readable; finish() gives it a meaning of its own.
    return text.isEmpty() || PosNumbers::readCents(text).has_value();
}

qint64 ClassicPaymentState::remainingAmountCents() const
{
    const qint64 payable = payableTotalCents();
    // The upper bound is raised to 0 for a negative total, since std::clamp needs its low bound
    // not above its high one. With 1000 payable, 400 in parts and 700 typed, the result is 0, not
    // -100.
    return std::clamp<qint64>(payable - paymentPartsTotalCents() - typedAmountCents(), 0, std::max<qint64>(payable, 0));
}

qint64 ClassicPaymentState::remainingBeforeTypedCents() const
{
    const qint64 payable = payableTotalCents();
    return std::clamp<qint64>(payable - paymentPartsTotalCents(), 0, std::max<qint64>(payable, 0));
}

qint64 ClassicPaymentState::changeCents() const
{
    if (m_document.isNoPaymentDocument() || m_paymentType != cashCode) {
        return 0;
    }
    // With 1250 due and 2000 typed in cash, the change is 750.
    return std::max<qint64>(typedAmountCents() - remainingBeforeTypedCents(), 0);
}

QList<LinhaPos> ClassicPaymentState::shownLines() const
{
    if (m_partialLines.isEmpty()) {
        return m_currentLines;
    }
    QList<LinhaPos> out;
    out.reserve(m_partialLines.size());
    for (const PosPartialCloseLine &line : m_partialLines) {
        out.append(line.toLinhaPos());
    }
    return out;
}

void ClassicPaymentState::selectDocumentType(const QString &code)
{
    // The type is set first, because the test below must judge the new document. Recorded parts
    // survive a change to a document with payment, and the box then offers what they leave open.
    m_document.setDocumentType(code);
    if (m_document.isNoPaymentDocument()) {
        m_paymentType = cashCode;
        m_paymentParts.clear();
        m_amountText = PosNumbers::formatCents(0);
    } else {
        m_amountText = PosNumbers::formatCents(remainingBeforeTypedCents());
    }
    m_freshAmount = true;
    Q_EMIT changed();
}

bool ClassicPaymentState::selectPayment(const QString &code)
{
    if (code == m_paymentType) {
        return false;
    }
    m_paymentType = code;
    if (m_document.isNoPaymentDocument()) {
        m_document.setDocumentType(m_document.terminalDocumentType());
        // The full total is offered because entering a document without payment cleared the parts.
        m_amountText = PosNumbers::formatCents(payableTotalCents());
        m_freshAmount = true;
    }
    Q_EMIT changed();
    return true;
}

// While the amount is fresh it is a proposal, and the first digit or mark replaces it. Keys that
// are refused return before changed() is emitted.
void ClassicPaymentState::press(const QString &key)
{
    if (key == u"C") {
        m_amountText.clear();
        m_freshAmount = false;
    } else if (key == u",") {
        // Taken as typed, a second mark too: the box shows "12,3,4" and the reader refuses it,
        // rather than a dropped key turning it into 12,34.
        if (m_freshAmount) {
            m_amountText = QStringLiteral("0,");
            m_freshAmount = false;
        } else if (m_amountText.size() >= 12) {
            return;
        } else {
            m_amountText = m_amountText.isEmpty() ? QStringLiteral("0,") : m_amountText + QLatin1Char(',');
        }
    } else if (isDigitKey(key)) {
        if (m_freshAmount) {
            m_amountText = key;
            m_freshAmount = false;
        } else {
            const qsizetype comma = m_amountText.lastIndexOf(QLatin1Char(','));
            // Two decimals at most, counted from the last mark: "12,3" takes a 4, and "12,34"
            // ignores the next digit.
            const bool roomForDecimal = comma < 0 || m_amountText.size() - comma - 1 < 2;
            if (m_amountText.size() >= 12 || !roomForDecimal) {
                return;
            }
            m_amountText += key;
        }
    } else {
        return;
    }
    Q_EMIT changed();
}

PosInvoicePaymentPart ClassicPaymentState::partFor(qint64 cents) const
{
    // Stored and printed in the document's language; the page names it in the cashier's.
    return PosInvoicePaymentPart{m_paymentType, PosPaymentMethodNames::ofDocument(m_paymentType),
                                 PosNumbers::pointCents(cents)};
}

std::optional<QString> ClassicPaymentState::addPaymentPart()
{
    // Checked before the amount is used, as unreadable text would otherwise count as 0.
    if (!typedAmountReads()) {
        return m_texts.ui(QStringLiteral("fieldNotNumber"));
    }
    const qint64 amount = typedAmountCents();
    if (amount > remainingBeforeTypedCents()) {
        return m_texts.ui(QStringLiteral("paymentValueTooHigh"));
    }
    m_paymentParts.append(partFor(amount));
    // Formatted after the append, so the box proposes what is left once the new part is counted.
    m_amountText = PosNumbers::formatCents(remainingBeforeTypedCents());
    m_freshAmount = true;
    Q_EMIT changed();
    return std::nullopt;
}

void ClassicPaymentState::removePaymentPart(int index)
{
    if (index < 0 || index >= m_paymentParts.size()) {
        return;
    }
    // The typed amount stays as it is; the remainder grows by the removed part.
    m_paymentParts.removeAt(index);
    Q_EMIT changed();
}

// Each early return leaves the kind at message. The order matters: an underpayment is recorded as
// a part before the series is looked at, so a part can be taken while the series still loads.
ClassicPaymentState::FinishOutcome ClassicPaymentState::finish()
{
    FinishOutcome out;
    if (const auto problem = m_customer.customerProblem(m_document)) {
        out.message = *problem;
        return out;
    }
    if (const auto problem = m_document.creditNoteProblem()) {
        out.message = *problem;
        return out;
    }

    const bool noPayment = m_document.isNoPaymentDocument();
    if (!noPayment && !typedAmountReads()) {
        out.message = m_texts.ui(QStringLiteral("fieldNotNumber"));
        return out;
    }
    // A local copy: the typed amount joins it for the sums below, and m_paymentParts stays
    // untouched if a later check refuses the close.
    QList<PosInvoicePaymentPart> parts = noPayment ? QList<PosInvoicePaymentPart>() : m_paymentParts;
    const qint64 typed = noPayment ? 0 : typedAmountCents();
    // A partial close carries its method and amount as a whole close does: printed and stored.
    if (typed > 0) {
        // A card or cheque is never charged more than the bill; only cash gives change.
        if (m_paymentType != cashCode && typed > remainingBeforeTypedCents()) {
            out.message = m_texts.ui(QStringLiteral("paymentValueTooHigh"));
            return out;
        }
        parts.append(partFor(typed));
    }

    qint64 partsSum = 0;
    for (const PosInvoicePaymentPart &part : parts) {
        partsSum += PosNumbers::moneyCents(part.amount);
    }
    const qint64 payable = payableTotalCents();
    // With no parts, an empty box means the whole payable is paid, while a typed 0 counts as 0 and
    // is refused when something is due.
    const qint64 paid = !parts.isEmpty() ? partsSum : (!m_amountText.isEmpty() ? typed : payable);

    if (!noPayment && payable > paid) {
        if (typed > 0) {
            // With 2000 payable, 500 recorded and 1000 typed, the sum is 1500: the 1000 becomes a
            // real part, the box proposes 5,00 and the page stays open.
            if (const auto message = addPaymentPart()) {
                out.message = *message;
            } else {
                out.kind = FinishOutcome::Kind::partRecorded;
            }
        } else {
            out.message = m_texts.ui(QStringLiteral("paymentValueRequired"));
        }
        return out;
    }

    // A close needs a series from the loaded options, so it is refused while they load.
    if (m_document.seriesLoading() || !m_document.seriesOptions().contains(m_document.series().trimmed())) {
        out.message = m_texts.ui(QStringLiteral("documentNumberingMissing"));
        return out;
    }

    qint64 amount = 0;
    if (!noPayment) {
        // Cash is stated as handed over: 2000 typed for 1250 due gives an amount of 2000, change
        // included.
        amount = !parts.isEmpty() ? partsSum : (m_paymentType != cashCode ? payable : paid);
    }
    ClassicPaymentRequest &request = out.request;
    // With several parts the request names the method of the first; the full split travels in
    // paymentParts.
    request.paymentType = noPayment ? cashCode : (!parts.isEmpty() ? parts.constFirst().paymentType : m_paymentType);
    request.documentType = m_document.documentType();
    request.series = m_document.series().trimmed();
    request.customerName = m_customer.customerName().trimmed();
    request.customerEmail = m_customer.customerEmail().trimmed();
    request.amount = PosNumbers::pointCents(amount);
    request.taxId = m_customer.taxId().trimmed();
    request.entityCode = m_customer.customer() ? m_customer.customer()->code : QString();
    request.originalDocumentType = m_document.originalDocumentType();
    request.originalSeries = m_document.originalSeries().trimmed();
    request.originalNumber = m_document.originalNumber().trimmed();
    request.creditReason = m_document.creditReason().trimmed();
    request.paymentParts = parts;
    request.partialLines = m_partialLines;
    out.kind = FinishOutcome::Kind::close;
    return out;
}

void ClassicPaymentState::adoptTicket(qint64 totalCents, const QList<LinhaPos> &lines, bool resetDiscount)
{
    m_currentTotal = totalCents;
    m_currentLines = lines;
    // Parts and partial lines belong to the earlier ticket, so they go before the new total is
    // offered.
    m_partialLines.clear();
    m_paymentParts.clear();
    m_amountText = PosNumbers::formatCents(m_currentTotal);
    m_freshAmount = true;
    if (resetDiscount) {
        m_extras.setDiscountPercent(QStringLiteral("0"));
        m_extras.setDiscountValue(QStringLiteral("0"));
    }
    Q_EMIT changed();
}

void ClassicPaymentState::selectPartialLines(const QList<PosPartialCloseLine> &lines)
{
    // An empty list returns to paying the whole ticket, because payableTotalCents() then falls
    // back to the current total.
    m_partialLines = lines;
    m_paymentParts.clear();
    m_amountText = PosNumbers::formatCents(payableTotalCents());
    m_freshAmount = true;
    Q_EMIT changed();
}
