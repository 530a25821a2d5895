#include "pos/protocol/readers/pos_refusal_reason.h"

#include "platform/data/xml_parse_error.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"

#include <QRegularExpression>

namespace PosRefusalReason {

namespace {

// "1", "true", "Erro_Talao_Vazio": a flag or a code, no sentence for a person.
bool isFlagOrCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    return code.match(text).hasMatch();
}

} // namespace

QString fromFields(const Row &fields)
{
    for (const char *name : {"Erro_Texto", "Mensagem"}) {
        const QString text = fields.value(QString::fromLatin1(name)).trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    for (const char *name : {"Error", "Erro"}) {
        const QString text = fields.value(QString::fromLatin1(name)).trimmed();
        if (!text.isEmpty() && !isFlagOrCode(text)) {
            return text;
        }
    }
    return QString();
}

QString fromReply(const QString &reply)
{
    if (reply.trimmed().isEmpty()) {
        return QString();
    }
    try {
        return fromFields(PosFiscalParser::parseFields(reply));
    } catch (const XmlParseError &) {
        return QString();
    }
}

} // namespace PosRefusalReason
