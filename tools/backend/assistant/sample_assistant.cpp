/*
 * Checks a JSON question, picks a canned answer by the words in it and sends that back whole or as
 * a series of chunks. The two commands are answered before any words are looked at and are never
 * streamed. One table of monthly figures feeds both the chart and the CSV file, so the two agree.
 * Nothing is kept between requests.
 */
#include "assistant/sample_assistant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct AssistantMonth
{
    // Read as Latin-1 for the chart and copied byte for byte into the CSV, so keep it to plain
    // ASCII.
    const char *name;
    double store;
    double online;
};
// The chart answer says in words that the shop sold more in every month and that June was best in
// both channels. New figures must keep that true, or the text has to change with them.
constexpr AssistantMonth assistantMonths[] = {{"Jan", 12450.5, 8300},  {"Fev", 11980, 9120.75}, {"Mar", 13875.25, 9840},
                                  {"Abr", 12600, 10230.5}, {"Mai", 14210.8, 11075}, {"Jun", 15020, 11890.25}};

QByteArray assistantJsonLine(const QJsonObject &object)
{
    // Compact output holds no raw line break, since one inside a text is written as \n. Streaming
    // relies on this: each object stays on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SoapReply assistantJsonReply(int status, const QJsonObject &object)
{
    return SoapReply{status, assistantJsonLine(object), "application/json; charset=utf-8"};
}

SoapReply assistantRefusal(const QString &text)
{
    // A refusal carries status 400 as well as "erro" = "1", with the reason in "erro_texto".
    return assistantJsonReply(400, QJsonObject{{QStringLiteral("erro"), QStringLiteral("1")},
                                      {QStringLiteral("erro_texto"), text}});
}

QJsonObject assistantSalesChart()
{
    QJsonArray data;
    for (const AssistantMonth &month : assistantMonths) {
        // These keys are the ones that "x_field" and each series' "field" name below; rename them
        // together.
        data.append(QJsonObject{{QStringLiteral("mes"), QString::fromLatin1(month.name)},
                                {QStringLiteral("loja"), month.store},
                                {QStringLiteral("online"), month.online}});
    }
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("bar")},
        {QStringLiteral("x_field"), QStringLiteral("mes")},
        {QStringLiteral("series"),
         QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("loja")}, {QStringLiteral("name"), QStringLiteral("Loja")}},
                    QJsonObject{{QStringLiteral("field"), QStringLiteral("online")},
                                {QStringLiteral("name"), QStringLiteral("Online")}}}},
        {QStringLiteral("data"), data}};
}

QByteArray assistantSalesCsv()
{
    QByteArray csv = "mes;loja;online\n";
    for (const AssistantMonth &month : assistantMonths) {
        // Two decimals with a point, whatever the system's locale: the first line is
        // Jan;12450.50;8300.00.
        csv += QByteArray(month.name) + ';' + QByteArray::number(month.store, 'f', 2) + ';'
            + QByteArray::number(month.online, 'f', 2) + '\n';
    }
    return csv;
}

// The final answer to a question, by the words it holds.
QJsonObject assistantAnswerTo(const QString &prompt, const QJsonObject &request)
{
    const QString lower = prompt.toLower();
    QJsonObject out;
    // The first match wins, so a prompt with both "gráfico" and "ficheiro" gets the chart. The
    // word is accepted with or without its accent, and in any case because the prompt was lowered.
    if (lower.contains(QStringLiteral("gráfico")) || lower.contains(QStringLiteral("grafico"))) {
        out.insert(QStringLiteral("resposta"),
                   QStringLiteral("Vendas mensais do primeiro semestre, na loja e online. A loja vendeu mais em "
                                  "todos os meses; junho foi o melhor mês nos dois canais.\n\n"
                                  "Fontes e relevância: documentos de venda (alta), encomendas online (média)."));
        out.insert(QStringLiteral("chart_spec"), assistantSalesChart());
    } else if (lower.contains(QStringLiteral("ficheiro"))) {
        out.insert(QStringLiteral("resposta"),
                   QStringLiteral("Preparei o ficheiro com as vendas mensais do semestre (CSV separado por ponto "
                                  "e vírgula)."));
        out.insert(QStringLiteral("file_name"), QStringLiteral("vendas-mensais.csv"));
        // Base64, because a JSON string cannot carry raw bytes.
        out.insert(QStringLiteral("file_bytes"), QString::fromLatin1(assistantSalesCsv().toBase64()));
        out.insert(QStringLiteral("mime_type"), QStringLiteral("text/csv"));
    } else if (lower.contains(QStringLiteral("sql"))) {
        out.insert(QStringLiteral("resposta"),
                   QStringLiteral("<p>Os <b>três clientes</b> com mais compras no semestre:</p>"
                                  "<table><tr><th>Cliente</th><th>Total</th></tr>"
                                  "<tr><td>Ana Martins</td><td>4 310,20 €</td></tr>"
                                  "<tr><td>Bruno Costa</td><td>3 905,00 €</td></tr>"
                                  "<tr><td>Carla Sousa</td><td>2 187,45 €</td></tr></table>"));
        // Text for display; nothing here runs it. The request's company takes the place of %1.
        out.insert(QStringLiteral("sql"),
                   QStringLiteral("SELECT TOP 3 c.Nome, SUM(d.Total) AS Total FROM Documentos d JOIN Clientes c "
                                  "ON c.Codigo = d.Cliente WHERE d.Empresa = '%1' AND d.Data >= DATEADD(month, -6, "
                                  "GETDATE()) GROUP BY c.Nome ORDER BY Total DESC")
                       .arg(request.value(QStringLiteral("empresa")).toString()));
    } else {
        out.insert(QStringLiteral("resposta"),
                   QStringLiteral("Sou a Ovrena, a assistente de exemplo. Recebi a sua pergunta: «%1». Peça um "
                                  "gráfico, um ficheiro ou o SQL das vendas para ver o que sei mostrar.\n\n"
                                  "Fontes e relevância: perguntas de exemplo (alta).")
                       .arg(prompt));
    }
    return out;
}

QString assistantOptionsHtml()
{
    QString html;
    for (const QString &question : SampleAssistant::sampleQuestions()) {
        // One arg() fills both places. The question is escaped because it stands inside a quoted
        // attribute as well as in the element's text.
        html += QStringLiteral("<option value=\"%1\">%1</option>").arg(question.toHtmlEscaped());
    }
    return html;
}
} // namespace

namespace SampleAssistant {

QStringList sampleQuestions()
{
    // Each question leads to a different answer of assistantAnswerTo(): chart, file, SQL and, for
    // the last, which holds none of the words, the general one. Rewording one can change its
    // answer.
    return {QStringLiteral("Mostra um gráfico das vendas mensais"),
            QStringLiteral("Envia-me um ficheiro com as vendas do semestre"),
            QStringLiteral("Quais os clientes com mais compras? Mostra o SQL"),
            QStringLiteral("Como correram as vendas este mês?")};
}

SoapReply reply(const SoapRequest &request, int stepMs)
{
    if (request.method != "POST") {
        return SoapReply{404, "not found", "text/plain"};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return assistantRefusal(QStringLiteral("O pedido não é um objeto JSON."));
    }
    const QJsonObject payload = document.object();
    for (const char *key : {"prompt", "empresa", "sessao", "user"}) {
        // A value that is not a string reads as empty here, so a numeric "user" is refused just
        // like a missing or blank one. Trimming serves this check alone; the prompt is used later
        // as it was sent.
        if (payload.value(QLatin1String(key)).toString().trimmed().isEmpty()) {
            return assistantRefusal(QStringLiteral("Falta o campo \"%1\" no pedido.").arg(QLatin1String(key)));
        }
    }
    const QString prompt = payload.value(QStringLiteral("prompt")).toString();
    // Commands must match exactly, case and spaces included; anything else is treated as a
    // question.
    if (prompt == u"command select_top_perguntas") {
        return assistantJsonReply(200, QJsonObject{{QStringLiteral("resposta"), assistantOptionsHtml()}});
    }
    if (prompt == u"command clear history") {
        return assistantJsonReply(200, QJsonObject{{QStringLiteral("resposta"), QStringLiteral("OK")}});
    }

    // The time is computed, not measured: a prompt of 36 characters gives 180 + 7 * 36 = 432.
    QJsonObject final = assistantAnswerTo(prompt, payload);
    // Deterministic: the same question always takes the same time and carries the client's id.
    final.insert(QStringLiteral("took_ms"), 180 + 7 * int(prompt.size()));
    final.insert(QStringLiteral("request_id"), QStringLiteral("ovr-") + QString::fromLatin1(request.header("x-request-id")));
    if (request.header("x-ai-stream") != "1") {
        return assistantJsonReply(200, final);
    }
    // Tells the final line from the progress lines, which carry 0. A reply that is not streamed
    // has no "fim".
    final.insert(QStringLiteral("fim"), 1);
    const QString company = payload.value(QStringLiteral("empresa")).toString();
    SoapReply out{200, {}, "application/x-ndjson; charset=utf-8"};
    const QList<QByteArray> lines{
        "data: " + assistantJsonLine(QJsonObject{{QStringLiteral("fim"), 0}, {QStringLiteral("resposta"), QStringLiteral("A analisar a pergunta...")}}),
        "data: " + assistantJsonLine(QJsonObject{{QStringLiteral("fim"), 0},
                                        {QStringLiteral("resposta"), QStringLiteral("A consultar os dados da empresa %1...").arg(company)}}),
        "data: " + assistantJsonLine(final), "data: [DONE]"};
    for (const QByteArray &line : lines) {
        // The first line goes without delay and the other three carry `stepMs` each. The line
        // break ends each record for the reader.
        out.chunks.append({out.chunks.isEmpty() ? 0 : stepMs, line + '\n'});
    }
    return out;
}

} // namespace SampleAssistant
