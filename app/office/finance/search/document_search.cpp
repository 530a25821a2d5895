#include "office/finance/search/document_search.h"

#include "core/numbers/office_date.h"
#include "platform/errors/format_error.h"

#include <optional>
#include <utility>

namespace {
QString searchOrAny(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("%") : trimmed;
}

QDate searchDate(const QString &text)
{
    const std::optional<QDate> date = OfficeDate::readLenient(text.trimmed());
    if (!date) {
        throw FormatError(QStringLiteral("Indique datas válidas (aaaa-mm-dd)."));
    }
    return *date;
}

// The search's flags also take "sim".
bool searchFlag(const Row &row, const QString &field)
{
    const QString value = row.value(field).trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("sim");
}
} // namespace

Row documentSearchFields(const DocumentSearchQuery &query)
{
    const QString number = query.documentNumber.trimmed();
    if (!number.isEmpty()) {
        return Row{{QStringLiteral("Entidade"), QStringLiteral("%")},
                   {QStringLiteral("Inicio"), QStringLiteral("1900-01-01")},
                   {QStringLiteral("Fim"), QStringLiteral("2099-12-31")},
                   {QStringLiteral("Tipo_Documento"), QStringLiteral("%")},
                   {QStringLiteral("Numero_Documento"), number},
                   {QStringLiteral("Moeda"), QStringLiteral("%")}};
    }
    QDate start = searchDate(query.startDate);
    QDate end = searchDate(query.endDate);
    if (end < start) {
        std::swap(start, end);
    }
    return Row{{QStringLiteral("Entidade"), searchOrAny(query.entity)},
               {QStringLiteral("Inicio"), OfficeDate::write(start)},
               {QStringLiteral("Fim"), OfficeDate::write(end)},
               {QStringLiteral("Tipo_Documento"), searchOrAny(query.documentType)},
               {QStringLiteral("Numero_Documento"), QStringLiteral("%")},
               {QStringLiteral("Moeda"), searchOrAny(query.currency)}};
}

QString documentSearchStatus(const Row &row)
{
    if (searchFlag(row, QStringLiteral("Anulado"))) {
        return QStringLiteral("Documento anulado");
    }
    if (searchFlag(row, QStringLiteral("Interno"))) {
        return QStringLiteral("Documento interno/sistema");
    }
    if (searchFlag(row, QStringLiteral("Fechado"))) {
        return QStringLiteral("Documento fechado");
    }
    return QStringLiteral("Documento aberto");
}

QString documentSearchInitialDate(const QDate &date)
{
    if (!date.isValid()) {
        return QString();
    }
    const std::optional<QDate> start = OfficeDate::rolledOver(date.year(), date.month() - 3, date.day());
    return start ? OfficeDate::write(*start) : QString();
}
