#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// The payment page's document: its type, series and the credit note's reference to the
// document it corrects. Owned by the payment state, which is told of every change.
class APP_EXPORT ClassicPaymentDocument
{
public:
    ClassicPaymentDocument(const QString &terminalType, PosText texts, std::function<void()> changed);

    static bool isNoPaymentType(const QString &documentType);
    static bool isCreditNoteType(const QString &documentType);
    static QString normalizedType(const QString &code);

    // The terminal's own document type (the first document-type button).
    QString terminalDocumentType() const { return m_terminalType; }
    QString documentType() const { return m_documentType; }
    bool isCreditNote() const { return isCreditNoteType(m_documentType); }
    bool isNoPaymentDocument() const { return isNoPaymentType(m_documentType); }
    // Also drops the series offered for the previous type. Tells nothing: a new type resets
    // the amounts too, which the state's selectDocumentType() does with it.
    void setDocumentType(const QString &code);
    QString originalDocumentType() const { return m_originalDocumentType; }
    void setOriginalDocumentType(const QString &code);

    QStringList seriesOptions() const { return m_seriesOptions; }
    bool seriesLoading() const { return m_seriesLoading; }
    // A series lookup: start() gives its ticket; a reply or failure counts only for the
    // newest ticket, and a reply only while the type it was asked for is still selected.
    int startSeriesLoad();
    void seriesFailed(int ticket);
    void seriesLoaded(int ticket, const QString &documentType, const Rows &rows);

    // Text fields; the widgets are their source, so setting one tells nothing.
    QString series() const { return m_series; }
    void setSeries(const QString &text) { m_series = text; }
    QString originalSeries() const { return m_originalSeries; }
    void setOriginalSeries(const QString &text) { m_originalSeries = text; }
    QString originalNumber() const { return m_originalNumber; }
    void setOriginalNumber(const QString &text) { m_originalNumber = text; }
    QString creditReason() const { return m_creditReason; }
    void setCreditReason(const QString &text) { m_creditReason = text; }

    // What a credit note still lacks before it may be issued; nothing for any other type.
    std::optional<QString> creditNoteProblem() const;
    // The caption of a required field that is empty, named by its text key.
    QString requiredText(const QString &key) const;

private:
    Q_DISABLE_COPY_MOVE(ClassicPaymentDocument)

    PosText m_texts;
    std::function<void()> m_changed;
    QString m_terminalType;
    QString m_documentType;
    QString m_originalDocumentType;
    QString m_series = QStringLiteral("A");
    QString m_originalSeries;
    QString m_originalNumber;
    QString m_creditReason;
    QStringList m_seriesOptions;
    bool m_seriesLoading = false;
    int m_seriesRequest = 0;
};
