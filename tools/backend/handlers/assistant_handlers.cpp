// Ratings of the assistant's answers: each IA.PUT_QUESTION job is stored once per ComId.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"

#include <QString>

namespace {
// The rating client counts any reply without a SOAP fault as stored, so refusals are faults.
SoapReply assistantPutQuestion(HandlerContext &context)
{
    const QString company = context.field(QStringLiteral("Empresa")).trimmed();
    // Letter case is ignored here, but the row is stored with the session's spelling of the
    // company, not the one sent.
    if (company.compare(context.company(), Qt::CaseInsensitive) != 0) {
        return SoapReply::fault(QStringLiteral("A avaliação não pertence à empresa da sessão."));
    }
    const QString like = context.field(QStringLiteral("Like")).trimmed();
    // Only these two exact texts pass, so toInt() below can give nothing but 0 or 1. A blank or
    // missing rating is refused, not counted as a dislike.
    if (like != u"0" && like != u"1") {
        return SoapReply::fault(QStringLiteral("A avaliação precisa de Like 0 ou 1."));
    }
    // The company and user come from the session and the ComId from the request itself, not from
    // the fields of the job. rated_at is left out, so SQLite fills it with the current time in
    // UTC.
    context.exec(QStringLiteral("INSERT INTO assistant_ratings (com_id, company, user_name, question, answer, ideal, "
                                "program, module, level, liked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.request().comId, context.company(), context.session().user,
                  context.field(QStringLiteral("Pergunta")), context.field(QStringLiteral("Resposta")),
                  context.field(QStringLiteral("Ideal")), context.field(QStringLiteral("Programa")),
                  context.field(QStringLiteral("Modulo")), context.field(QStringLiteral("Nivel")), like.toInt()});
    return SoapReply::mob(SoapReply::record({{QStringLiteral("Confirmado"), QStringLiteral("1")}},
                                            QStringLiteral("Table")));
}
} // namespace

void registerAssistantHandlers(HandlerRegistry &registry)
{
    // There are no sample ratings, so the seed step is empty and the table starts without rows.
    registry.addMigration(
        {QStringLiteral("assistant-ratings-001"),
         {QStringLiteral("CREATE TABLE assistant_ratings (id INTEGER PRIMARY KEY AUTOINCREMENT, com_id TEXT NOT NULL, "
                         "company TEXT NOT NULL, user_name TEXT NOT NULL, question TEXT NOT NULL, "
                         "answer TEXT NOT NULL, ideal TEXT NOT NULL, program TEXT NOT NULL, module TEXT NOT NULL, "
                         "level TEXT NOT NULL, liked INTEGER NOT NULL, "
                         "rated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)")},
         {}});
    // Registered under "Mob", which goes with the SoapReply::mob answer of the handler.
    registry.add(QStringLiteral("Mob"), QStringLiteral("IA.PUT_QUESTION"), QString(), HandlerRegistry::Kind::Write,
                 assistantPutQuestion);
}
