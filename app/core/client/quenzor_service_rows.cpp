// Reading replies: rows, faults and row errors; the action and search rules.
#include "core/client/quenzor_service.h"

#include <QRegularExpression>

// Keeps the text rules around a request: which searches and action names are acceptable, how an
// action takes or loses its supplier prefix, and how a failed reply becomes a `QuenzorException`.
// `faultError` returns the exception for a fault's text, while `checkErrors` throws by itself at
// the first error row. Only `contractAction` depends on the service's state; the rest work from
// their arguments alone.
bool QuenzorService::hasMinimumEntitySearch(const QString &text)
{
    int count = 0;
    const QString trimmed = text.trimmed();
    for (auto it = trimmed.cbegin(); it != trimmed.cend(); ++it) {
        char32_t code = it->unicode();
        // A surrogate pair is one character, so it is joined before the test and counts once, not
        // twice.
        if (it->isHighSurrogate() && it + 1 != trimmed.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        // The three letters or digits need not be adjacent: "a-1 b" is enough, "a 1" is not.
        if (QChar::isLetterOrNumber(code) && ++count >= 3) {
            return true;
        }
    }
    return false;
}

QString QuenzorService::contractAction(const QString &action) const
{
    const QString trimmed = action.trimmed();
    // An action that already starts with "Supplier." matches neither test, so the prefix is not
    // added twice.
    if (m_supplierDocuments
        && (trimmed.startsWith(QLatin1String("Document.")) || trimmed == QLatin1String("Lookup.DocumentType"))) {
        return QStringLiteral("Supplier.") + trimmed;
    }
    return trimmed;
}

QString QuenzorService::withoutSide(const QString &action)
{
    static const QString side = QStringLiteral("Supplier.");
    return action.startsWith(side) ? action.mid(side.size()) : action;
}

bool QuenzorService::validAction(const QString &action)
{
    // Every dotted part starts with a letter: "Company.List" passes, while "Company.", "1.A" and
    // an empty text fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9]*(\\.[A-Za-z][A-Za-z0-9]*)*$"));
    return pattern.match(action).hasMatch();
}

QuenzorException QuenzorService::faultError(const QString &faultString)
{
    const QString text = faultString.trimmed();

    static const QRegularExpression sqlDetail(QStringLiteral("SqlException:\\s*([^\\r\\n]+)"));
    const QRegularExpressionMatch detailMatch = sqlDetail.match(text);
    const std::optional<QString> detail =
        detailMatch.hasMatch() ? std::optional<QString>(detailMatch.captured(1).trimmed()) : std::nullopt;

    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    // Without an SQL detail the first line serves only to look for a code; it is not shown as a
    // message.
    const QString head = detail ? *detail : text.section(lineBreak, 0, 0);

    static const QRegularExpression erroCode(QStringLiteral("^Erro_[A-Za-z0-9_]+"));
    static const QRegularExpression plainCode(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    QString code;
    // An "Erro_" code may have text after it, so "Erro_X: falta" gives "Erro_X". A plain code must
    // fill the whole head, or a message that merely starts in capitals would pass for one.
    if (const auto m = erroCode.match(head); m.hasMatch()) {
        code = m.captured(0);
    } else if (plainCode.match(head).hasMatch()) {
        code = head;
    }
    if (!code.isEmpty()) {
        return QuenzorException(code, code);
    }

    // Database internals (columns, syntax, permissions) are never shown to the operator.
    static const QRegularExpression internalDetail(
        QStringLiteral("invalid (?:object|column)|conversion failed|converting data type|incorrect syntax|deadlock|"
                       "permission|timeout|constraint|cannot insert|could not find stored procedure|operand type"),
        QRegularExpression::CaseInsensitiveOption);
    if (!detail || detail->isEmpty() || internalDetail.match(*detail).hasMatch()) {
        return QuenzorException(QStringLiteral("O servidor não aceitou o pedido. Verifique o acesso."),
                                QStringLiteral("SERVICE_ERROR"));
    }
    return QuenzorException(*detail, QStringLiteral("SERVICE_ERROR"), true);
}

void QuenzorService::checkErrors(const Rows &rows, bool fiscalStatus)
{
    static const QStringList falseValues{QStringLiteral("0"), QStringLiteral("false")};
    static const QStringList statusFlags{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("false"),
                                         QStringLiteral("true")};
    for (const Row &row : rows) {
        // Erro hides Error whenever the column exists, even if empty.
        QString error = row.contains(QStringLiteral("Erro")) ? row.value(QStringLiteral("Erro"))
                                                               : row.value(QStringLiteral("Error"));
        // In a fiscal row Erro may be a mere status, so "1" there is no error and Error is read
        // instead. Any other text in Erro still counts.
        if (fiscalStatus && row.contains(QStringLiteral("Nfe")) && row.contains(QStringLiteral("Documento"))
            && statusFlags.contains(row.value(QStringLiteral("Erro")).trimmed().toLower())) {
            error = row.value(QStringLiteral("Error"));
        }
        error = error.trimmed();
        // Outside that case a "1" or "true" is an error; only blank, "0" and "false" let the row
        // pass.
        if (error.isEmpty() || falseValues.contains(error.toLower())) {
            continue;
        }
        const QString text = row.firstNonBlank({QStringLiteral("Erro_Texto"), QStringLiteral("Mensagem")}).trimmed();
        const QString code = row.contains(QStringLiteral("Codigo_Erro")) ? row.value(QStringLiteral("Codigo_Erro"))
                                                                          : QStringLiteral("SERVICE_ERROR");
        // Without a text of its own the row's raw error value becomes the message.
        throw QuenzorException(text.isEmpty() ? error : text, code, !text.isEmpty());
    }
}
