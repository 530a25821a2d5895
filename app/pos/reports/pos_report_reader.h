#pragma once

#include "platform/app_export.h"
#include "pos/reports/pos_report_row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads report replies, whose rows the back end writes in several shapes.
class APP_EXPORT PosReportReader
{
public:
    // Rows of "Empresa" elements, else of "Table" elements, else of the children of
    // "Message" elements, else of every element of leaves naming a total or a document; in the
    // reply or in the payload it carries, plain, escaped once or twice, or cut over "XML_"
    // leaves. Throws XmlParseError when the text is not XML, FormatError when it nests too deep.
    static QList<PosReportRow> parseRows(const QString &reply);

    // When `rows` are the back end's refusal instead of a report (one row whose Status says
    // ERRO, FAIL or NOK): its reason in words, "" when it gives none. Absent for a report.
    static std::optional<QString> refusal(const QList<PosReportRow> &rows);

    // The first non-empty value among `fieldNames`: the exact name, else a name equal to it
    // ignoring case; blanks collapsed and trimmed. Empty when none.
    static QString reportValue(const PosReportRow &row, const QStringList &fieldNames);

    // Upper case, accents dropped, letters A-Z and digits only.
    static QString normalizeReportToken(const QString &text);

    // Runs of white space as one blank, trimmed.
    static QString collapse(const QString &text);
};
