#include "pos/sale/payment/classic_payment_state.h"

#include "pos/models/pos_numbers.h"
#include "pos/protocol/customer_document_policy.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
const QString cashCode = QStringLiteral("N");

bool isDigitKey(const QString &key)
{
    return key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9';
}
} // namespace

ClassicPaymentState::ClassicPaymentState(const ClassicPaymentScreenArgs &args, PosText texts, QObject *parent)
    : QObject(parent)
    , m_texts(std::move(texts))
    , m_currentLines(args.lines)
    , m_currentTotal(std::llround(args.total * 100))
    , m_terminalType(normalizedType(args.documentType))
    , m_documentType(m_terminalType)
{
    m_amountText = money(m_currentTotal);
    m_country = args.companyCountry.trimmed().isEmpty() ? QStringLiteral("PT") : args.companyCountry.trimmed().toUpper();
    m_chosenSeller = args.seller.trimmed();
    if (!args.partialLines.isEmpty()) {
        m_partialLines = args.partialLines;
        m_amountText = money(payableTotalCents());
    }
    startCustomer(args);
}

bool ClassicPaymentState::isNoPaymentType(const QString &documentType)
{
    const QString type = normalizedType(documentType);
    return type == u"TL" || type == u"VM";
}

bool ClassicPaymentState::isCreditNoteType(const QString &documentType)
{
    const QString type = normalizedType(documentType);
    return type == u"NC" || type == u"DB";
}

QString ClassicPaymentState::normalizedType(const QString &code)
{
    return code.trimmed().toUpper();
}

qint64 ClassicPaymentState::moneyCents(const QString &text)
{
    return PosNumbers::moneyCents(text);
}

QString ClassicPaymentState::money(qint64 cents)
{
    return PosNumbers::formatCents(cents);
}

QString ClassicPaymentState::shownMoney(qint64 cents)
{
    return PosNumbers::shownCents(cents);
}

QString ClassicPaymentState::pointAmount(qint64 cents)
{
    return money(cents).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString ClassicPaymentState::paymentLabel(const QString &code) const
{
    const QString c = normalizedType(code);
    if (c == u"N") {
        return m_texts.ui(QStringLiteral("cash"));
    }
    if (c == u"M") {
        return m_texts.ui(QStringLiteral("multibanco"));
    }
    if (c == u"V") {
        return m_texts.ui(QStringLiteral("visa"));
    }
    if (c == u"C") {
        return m_texts.ui(QStringLiteral("cheque"));
    }
    return c.isEmpty() ? m_texts.ui(QStringLiteral("payment")) : c;
}

qint64 ClassicPaymentState::payableTotalCents() const
{
    if (m_partialLines.isEmpty()) {
        return m_currentTotal;
    }
    qint64 sum = 0;
    for (const PosPartialCloseLine &line : m_partialLines) {
        sum += moneyCents(line.toLinhaPos().valorLinhaTotal);
    }
    return sum;
}

qint64 ClassicPaymentState::discountCents() const
{
    // A line's amount before tax, rounded as the document's lines are.
    const auto beforeTax = [](double cents, double rate) { return std::llround(cents * 100.0 / (100.0 + rate)); };
    qint64 sum = 0;
    for (const LinhaPos &line : m_currentLines) {
        if (line.valorLinhaTotal.trimmed().isEmpty()) {
            continue;
        }
        const double gross = PosNumbers::parseMoney(line.quantidade) * double(moneyCents(line.valor));
        const qint64 total = moneyCents(line.valorLinhaTotal);
        const double parsedRate = PosNumbers::parseMoney(line.percentagemImposto);
        const double rate = std::isfinite(parsedRate) && parsedRate > 0 && parsedRate < 100 ? parsedRate : 0;
        if (!std::isfinite(gross) || std::abs(gross) > 9e15 || std::llround(gross) - total <= 1) {
            continue; // a cent is rounding, not a discount
        }
        sum += beforeTax(double(std::llround(gross)), rate) - beforeTax(double(total), rate);
    }
    return sum;
}

qint64 ClassicPaymentState::paymentPartsTotalCents() const
{
    qint64 sum = 0;
    for (const PosInvoicePaymentPart &part : m_paymentParts) {
        sum += moneyCents(part.amount);
    }
    return sum;
}

qint64 ClassicPaymentState::typedAmountCents() const
{
    return moneyCents(m_amountText);
}

qint64 ClassicPaymentState::remainingAmountCents() const
{
    const qint64 payable = payableTotalCents();
    return std::clamp<qint64>(payable - paymentPartsTotalCents() - typedAmountCents(), 0, std::max<qint64>(payable, 0));
}

qint64 ClassicPaymentState::remainingBeforeTypedCents() const
{
    const qint64 payable = payableTotalCents();
    return std::clamp<qint64>(payable - paymentPartsTotalCents(), 0, std::max<qint64>(payable, 0));
}

qint64 ClassicPaymentState::changeCents() const
{
    if (isNoPaymentDocument() || m_paymentType != cashCode) {
        return 0;
    }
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
    m_documentType = normalizedType(code);
    m_seriesOptions.clear();
    m_series = QStringLiteral("A");
    if (isNoPaymentDocument()) {
        m_paymentType = cashCode;
        m_paymentParts.clear();
        m_amountText = money(0);
    } else {
        m_amountText = money(remainingBeforeTypedCents());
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
    if (isNoPaymentDocument()) {
        m_documentType = m_terminalType;
        m_amountText = money(payableTotalCents());
        m_freshAmount = true;
        m_seriesOptions.clear();
        m_series = QStringLiteral("A");
    }
    Q_EMIT changed();
    return true;
}

void ClassicPaymentState::press(const QString &key)
{
    if (key == u"C") {
        m_amountText.clear();
        m_freshAmount = false;
    } else if (key == u",") {
        if (m_freshAmount) {
            m_amountText = QStringLiteral("0,");
            m_freshAmount = false;
        } else if (!m_amountText.contains(QLatin1Char(','))) {
            m_amountText = m_amountText.isEmpty() ? QStringLiteral("0,") : m_amountText + QLatin1Char(',');
        } else {
            return;
        }
    } else if (isDigitKey(key)) {
        if (m_freshAmount) {
            m_amountText = key;
            m_freshAmount = false;
        } else {
            const qsizetype comma = m_amountText.lastIndexOf(QLatin1Char(','));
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
    return PosInvoicePaymentPart{m_paymentType, paymentLabel(m_paymentType), pointAmount(cents)};
}

std::optional<QString> ClassicPaymentState::addPaymentPart()
{
    const qint64 amount = typedAmountCents();
    if (amount > remainingBeforeTypedCents()) {
        return m_texts.ui(QStringLiteral("paymentValueTooHigh"));
    }
    m_paymentParts.append(partFor(amount));
    m_amountText = money(remainingBeforeTypedCents());
    m_freshAmount = true;
    Q_EMIT changed();
    return std::nullopt;
}

void ClassicPaymentState::removePaymentPart(int index)
{
    if (index < 0 || index >= m_paymentParts.size()) {
        return;
    }
    m_paymentParts.removeAt(index);
    Q_EMIT changed();
}

void ClassicPaymentState::setOriginalDocumentType(const QString &code)
{
    m_originalDocumentType = code.isEmpty() ? QStringLiteral("VB") : code;
    Q_EMIT changed();
}

int ClassicPaymentState::startSeriesLoad()
{
    ++m_seriesRequest;
    m_seriesLoading = true;
    Q_EMIT changed();
    return m_seriesRequest;
}

void ClassicPaymentState::seriesFailed(int ticket)
{
    if (ticket != m_seriesRequest) {
        return;
    }
    m_seriesLoading = false;
    Q_EMIT changed();
}

void ClassicPaymentState::seriesLoaded(int ticket, const QString &documentType, const Rows &rows)
{
    if (ticket != m_seriesRequest || normalizedType(documentType) != m_documentType) {
        return; // a newer lookup owns the loading flag
    }
    QStringList offered;
    for (const Row &row : rows) {
        const QString series = row.firstNonBlank({QStringLiteral("Serie"), QStringLiteral("Codigo")}).trimmed();
        if (!series.isEmpty() && !offered.contains(series)) {
            offered.append(series);
        }
    }
    if (offered.isEmpty() && isNoPaymentDocument()) {
        offered.append(QStringLiteral("A"));
    }
    m_seriesLoading = false;
    m_seriesOptions = offered;
    if (!offered.isEmpty() && !offered.contains(m_series.trimmed())) {
        m_series = offered.constFirst();
    }
    Q_EMIT changed();
}

QString ClassicPaymentState::requiredText(const QString &key) const
{
    // The sentence without its full stop: it is shown as a field's caption.
    QString text = m_texts.ui(QStringLiteral("requiredField"),
                              {{QStringLiteral("field"), m_texts.ui(key)}, {QStringLiteral("required"), m_texts.ui(QStringLiteral("required"))}});
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> ClassicPaymentState::customerProblem() const
{
    if (!CustomerDocumentPolicy::requiresCustomer(m_documentType)) {
        return std::nullopt;
    }
    const std::optional<QString> code = m_customer ? std::optional<QString>(m_customer->code) : std::nullopt;
    if (!CustomerDocumentPolicy::hasCustomer(code)) {
        return requiredText(QStringLiteral("customer"));
    }
    if (!CustomerDocumentPolicy::hasTaxId(m_taxId)) {
        return requiredText(QStringLiteral("taxId"));
    }
    return std::nullopt;
}

std::optional<QString> ClassicPaymentState::creditNoteProblem() const
{
    if (!isCreditNote()) {
        return std::nullopt;
    }
    if (m_originalDocumentType != u"VB" && m_originalDocumentType != u"RC") {
        // Naming the missing field sends the operator to the right control.
        return requiredText(QStringLiteral("documentType"));
    }
    if (m_originalSeries.trimmed().isEmpty()) {
        return m_texts.ui(QStringLiteral("originalSeriesRequired"));
    }
    if (m_originalNumber.trimmed().isEmpty()) {
        return m_texts.ui(QStringLiteral("originalNumberRequired"));
    }
    if (m_creditReason.trimmed().isEmpty()) {
        return m_texts.ui(QStringLiteral("creditNoteReasonRequired"));
    }
    return std::nullopt;
}

ClassicPaymentState::FinishOutcome ClassicPaymentState::finish()
{
    FinishOutcome out;
    if (const auto problem = customerProblem()) {
        out.message = *problem;
        return out;
    }
    if (const auto problem = creditNoteProblem()) {
        out.message = *problem;
        return out;
    }

    const bool noPayment = isNoPaymentDocument();
    QList<PosInvoicePaymentPart> parts = noPayment ? QList<PosInvoicePaymentPart>() : m_paymentParts;
    const qint64 typed = noPayment ? 0 : typedAmountCents();
    if (typed > 0 && m_partialLines.isEmpty()) {
        // A card or cheque is never charged more than the bill; only cash gives change.
        if (m_paymentType != cashCode && typed > remainingBeforeTypedCents()) {
            out.message = m_texts.ui(QStringLiteral("paymentValueTooHigh"));
            return out;
        }
        parts.append(partFor(typed));
    }

    qint64 partsSum = 0;
    for (const PosInvoicePaymentPart &part : parts) {
        partsSum += moneyCents(part.amount);
    }
    const qint64 payable = payableTotalCents();
    const qint64 paid = !parts.isEmpty() ? partsSum : (!m_amountText.isEmpty() ? typed : payable);

    if (!noPayment && payable > paid) {
        if (typed > 0) {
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

    if (m_seriesLoading || !m_seriesOptions.contains(m_series.trimmed())) {
        out.message = m_texts.ui(QStringLiteral("documentNumberingMissing"));
        return out;
    }

    qint64 amount = 0;
    if (!noPayment) {
        amount = !parts.isEmpty() ? partsSum : (m_paymentType != cashCode ? payable : paid);
    }
    ClassicPaymentRequest &request = out.request;
    request.paymentType = noPayment ? cashCode : (!parts.isEmpty() ? parts.constFirst().paymentType : m_paymentType);
    request.documentType = m_documentType;
    request.series = m_series.trimmed();
    request.customerName = m_name.trimmed();
    request.customerEmail = m_email.trimmed();
    request.amount = pointAmount(amount);
    request.taxId = m_taxId.trimmed();
    request.entityCode = m_customer ? m_customer->code : QString();
    request.originalDocumentType = m_originalDocumentType;
    request.originalSeries = m_originalSeries.trimmed();
    request.originalNumber = m_originalNumber.trimmed();
    request.creditReason = m_creditReason.trimmed();
    request.paymentParts = parts;
    request.partialLines = m_partialLines;
    out.kind = FinishOutcome::Kind::close;
    return out;
}
