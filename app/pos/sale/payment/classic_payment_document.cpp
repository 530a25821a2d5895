/*
 * Tracks the type, series and credit-note reference of the document about to be issued. After a
 * type is set, startSeriesLoad() hands out a ticket that the caller passes back with the reply,
 * and seriesLoaded() or seriesFailed() uses it to ignore answers that have been overtaken. Type
 * codes are trimmed and upper-cased before they are compared, so " nc" counts as "NC".
 */
#include "pos/sale/payment/classic_payment_document.h"

#include <utility>

// The document type is initialized from the terminal type, which works because that member is
// declared first; keep this order in the class.
ClassicPaymentDocument::ClassicPaymentDocument(const QString &terminalType, PosText texts,
                                               std::function<void()> changed)
    : m_texts(std::move(texts))
    , m_changed(std::move(changed))
    , m_terminalType(normalizedType(terminalType))
    , m_documentType(m_terminalType)
{
}

bool ClassicPaymentDocument::isNoPaymentType(const QString &documentType)
{
    const QString type = normalizedType(documentType);
    return type == u"TL" || type == u"VM";
}

bool ClassicPaymentDocument::isCreditNoteType(const QString &documentType)
{
    const QString type = normalizedType(documentType);
    return type == u"NC" || type == u"DB";
}

QString ClassicPaymentDocument::normalizedType(const QString &code)
{
    return code.trimmed().toUpper();
}

void ClassicPaymentDocument::setDocumentType(const QString &code)
{
    m_documentType = normalizedType(code);
    // The old type's options go at once. A reply still under way for that type is turned away by
    // the type comparison in seriesLoaded().
    m_seriesOptions.clear();
    m_series = QStringLiteral("A");
}

void ClassicPaymentDocument::setOriginalDocumentType(const QString &code)
{
    // Only an empty code gets the default. Others are stored as given, and creditNoteProblem()
    // compares them exactly, so "vb" would not pass there.
    m_originalDocumentType = code.isEmpty() ? QStringLiteral("VB") : code;
    m_changed();
}

int ClassicPaymentDocument::startSeriesLoad()
{
    // If a second lookup starts before the first is answered, the current ticket is 2 and the
    // reply carrying 1 is ignored.
    ++m_seriesRequest;
    m_seriesLoading = true;
    m_changed();
    return m_seriesRequest;
}

void ClassicPaymentDocument::seriesFailed(int ticket)
{
    if (ticket != m_seriesRequest) {
        return;
    }
    m_seriesLoading = false;
    m_changed();
}

void ClassicPaymentDocument::seriesLoaded(int ticket, const QString &documentType, const Rows &rows)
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
    // Types without payment can still be issued under "A" when no series comes back; for other
    // types the list stays empty.
    if (offered.isEmpty() && isNoPaymentDocument()) {
        offered.append(QStringLiteral("A"));
    }
    m_seriesLoading = false;
    m_seriesOptions = offered;
    // A series that is still offered is kept, otherwise the first one offered replaces it. With an
    // empty list the current text stays as it was.
    if (!offered.isEmpty() && !offered.contains(m_series.trimmed())) {
        m_series = offered.constFirst();
    }
    m_changed();
}

QString ClassicPaymentDocument::requiredText(const QString &key) const
{
    // The sentence without its full stop: it is shown as a field's caption.
    QString text = m_texts.ui(QStringLiteral("requiredField"),
                              {{QStringLiteral("field"), m_texts.ui(key)},
                               {QStringLiteral("required"), m_texts.ui(QStringLiteral("required"))}});
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> ClassicPaymentDocument::creditNoteProblem() const
{
    // The checks stop at the first gap, so the operator is told of one missing field at a time:
    // type, series, number, then reason.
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
