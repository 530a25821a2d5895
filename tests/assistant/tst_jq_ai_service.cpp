// The assistant client over HTTPS: against the sample back end's canned assistant and rating
// handler in-process, and scripted replies for what the sample never does.
#include "assistant/client/jq_ai_exception.h"
#include "assistant/client/jq_ai_service.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_config.h"
#include "platform/async/deadline.h"
#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/seams.h"

#include "assistant/sample_assistant.h"
#include "await_task.h"
#include "fake_backend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;


namespace {
// The clock gives this same reading in the tests, so ids built from it can be compared by exact
// value.
constexpr qint64 fixedMicros = 1765000000123456;

// A missing file gives a warning and empty bytes. The comparisons add a newline to the sent body,
// so they still fail then and cannot pass by accident.
QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("assistant/fixtures/assistant/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("missing fixture %s", qPrintable(name));
        return {};
    }
    return file.readAll();
}

// The values here take part in the byte comparison with the payload fixture. Changing one means
// changing that file too, along with the expectations that name EMP1 or level 0.
QuenzorSession fixedSession()
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    session.company = QStringLiteral("EMP1");
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    session.row = Row{{QStringLiteral("Empresa"), QStringLiteral("EMP1")},
                      {QStringLiteral("Pais"), QStringLiteral("BR")},
                      {QStringLiteral("Nivel"), QStringLiteral("0")}};
    return session;
}

// What a streamed answer gave: the progress texts and the answer, or the failure.
struct Streamed
{
    QStringList statuses;
    std::optional<JqAiResponse> answer;
    // After the call has ended, either this or the answer is set, not both.
    std::exception_ptr error;
    // Set last on both paths, so a test that polls it finds the answer or the error already in
    // place.
    bool done = false;
};

// The session, prompt and result holder are taken by value because the coroutine outlives the
// statement that starts it, and the caller passes temporaries. The service stays a plain pointer
// so that a test can destroy it while the call is suspended; after the co_await only `out` is
// touched.
QCoro::Task<void> askInto(JqAiService *service, QuenzorSession session, QString prompt,
                          std::shared_ptr<Streamed> out)
{
    // Made before the co_await: g++ 12 destroys a callback built inside a co_await expression
    // twice, releasing its captures twice.
    JqAiService::StatusCallback onStatus = [out](QString status) { out->statuses.append(status); };
    try {
        out->answer = co_await service->ask(session, prompt, JqAiChoice{}, std::move(onStatus));
    } catch (...) {
        // Everything is caught, so no kind of failure can leave the task without reaching the line
        // that sets `done`.
        out->error = std::current_exception();
    }
    out->done = true;
}

// Waits for the whole answer before returning, so the texts in the result are complete. It suits
// tests that look at the end state; askInto is for those that must act while the answer is still
// coming.
std::shared_ptr<Streamed> askNow(JqAiService &service, const QString &prompt,
                                 const QuenzorSession &session = fixedSession())
{
    // Shared with the callback, which holds its own reference for as long as the service keeps it.
    auto out = std::make_shared<Streamed>();
    auto outcome = awaitTask(
        service.ask(session, prompt, JqAiChoice{}, [out](QString status) { out->statuses.append(status); }));
    out->answer = std::move(outcome.value);
    out->error = outcome.error;
    out->done = true;
    return out;
}

// The failure's text: "<kind>: <message>".
QString failureOf(const std::exception_ptr &error)
{
    // A null pointer must not reach rethrow_exception, and "none" lets a test assert success with
    // a readable message when it fails.
    if (!error) {
        return QStringLiteral("none");
    }
    // An exception_ptr can be examined only by throwing it again. Handlers are tried from the top,
    // so a type that derives from another one has to stand before it.
    try {
        std::rethrow_exception(error);
    } catch (const JqAiException &e) {
        return QStringLiteral("JqAiException: ") + e.message();
    } catch (const FormatError &e) {
        return QStringLiteral("FormatError: ") + e.message();
    } catch (const Async::DeadlineExceeded &) {
        return QStringLiteral("DeadlineExceeded");
    } catch (const GeneralError &) {
        // Only the kind is given, so tests do not depend on the wording of a network error.
        return QStringLiteral("GeneralError");
    } catch (...) {
        return QStringLiteral("other");
    }
}

// Names of the headers among `wanted`, in the order they were sent.
QList<QByteArray> headerOrder(const SoapRequest &request, const QList<QByteArray> &wanted)
{
    // Names are compared in lower case, so `wanted` must be written that way. A header sent twice
    // is listed twice and would fail the comparison.
    QList<QByteArray> out;
    for (const auto &[name, value] : request.headers) {
        if (wanted.contains(name.toLower())) {
            out.append(name.toLower());
        }
    }
    return out;
}

// A streamed reply of `bytes` in pieces of `size` bytes (0: one piece), each a millisecond apart.
SoapReply streamedReply(const QByteArray &bytes, qsizetype size, QByteArray contentType = "application/x-ndjson")
{
    // The body stays empty; the bytes travel in the chunks.
    SoapReply reply{200, {}, std::move(contentType)};
    const qsizetype step = size > 0 ? size : qMax<qsizetype>(1, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        // The first piece goes out at once and later ones after 1 ms: 12 bytes with size 5 become
        // 5, 5 and 2, with delays 0, 1 and 1.
        reply.chunks.append({at == 0 ? 0 : 1, bytes.mid(at, step)});
    }
    if (reply.chunks.isEmpty()) {
        reply.chunks.append({0, QByteArray()}); // still chunked: an empty body
    }
    return reply;
}
} // namespace

// Qt Test runs init() before and cleanup() after every test row. Each row thus has its own back
// end, while the clock, the endpoints and the limits are settings shared by the process that have
// to be put back.
class TestJqAiService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Needed once before the first HTTPS request, since the fake back end's certificate comes from
    // a test authority.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        Clock::setForTesting([] { return fixedMicros; });
        // Built before the endpoints are set, because its addresses are what they point to.
        m_backend = std::make_unique<FakeBackend>();
        // The first address takes questions and arrives as "/", the second takes ratings and
        // arrives as "/service.asmx". They replace whatever address a JqAiService was made with.
        JqAiService::setEndpointsForTesting(m_backend->url(QString()), m_backend->url());
    }
    // Also runs after a failed test, so a short limit or a fixed clock does not reach the next
    // one.
    void cleanup()
    {
        Clock::setForTesting({});
        JqAiService::setEndpointsForTesting(std::nullopt, std::nullopt);
        JqAiService::setLimitsForTesting(std::nullopt);
        // Does nothing if the test has already destroyed its back end, as
        // connectionFailureIsPassedOn does.
        m_backend.reset();
    }

    void payloadBytesAndHeaders()
    {
        m_backend->onPath(QStringLiteral("/"), [](const SoapRequest &) {
            return SoapReply{200, "{\"resposta\":\"ok\"}", "application/json"};
        });
        // This host is not contacted: the endpoints set in init() lead to the fake back end.
        JqAiService service(QUrl(QStringLiteral("https://erp.example.pt:8443/service.asmx")));
        JqAiChoice choice;
        choice.model = QStringLiteral("rapido");
        choice.module = QStringLiteral("Clientes");
        choice.program = QStringLiteral("Geral");
        // The quotes, ampersand, angle brackets and accented letter make the fixture show how such
        // characters are written in the payload.
        QVERIFY(awaitTask(service.ask(fixedSession(), QStringLiteral("Vendas de \"março\" & <abril>?"), choice)).ok());
        QVERIFY(awaitTask(service.topQuestions(fixedSession(), QStringLiteral("lento"))).ok());
        // One request per call, so the positions 0 and 1 below are the question and the command.
        QCOMPARE(m_backend->requests().size(), 2);

        const SoapRequest &asked = m_backend->requests().at(0);
        QCOMPARE(asked.method, QByteArray("POST"));
        QCOMPARE(asked.path, QByteArray("/"));
        // The fixture file ends in a newline and the body does not. Comparing bytes also fixes the
        // order of the keys and the escaping, which comparing parsed JSON would miss.
        QCOMPARE(asked.body + '\n', fixture(QStringLiteral("ask_payload.json")));
        const QList<QByteArray> wanted{"content-type", "x-request-id", "x-ai-stream"};
        // Compares the order as well as the presence of the headers.
        QCOMPARE(headerOrder(asked, wanted), wanted);
        QCOMPARE(asked.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(asked.header("x-request-id"), QByteArray::number(fixedMicros));
        QCOMPARE(asked.header("x-ai-stream"), QByteArray("1"));

        const SoapRequest &command = m_backend->requests().at(1);
        // The stream header is missing from the result: the command asks for a whole reply.
        QCOMPARE(headerOrder(command, wanted), (QList<QByteArray>{"content-type", "x-request-id"}));
        // Only the fields that set the command apart are checked here; the full layout is covered
        // by the question above.
        const OrderedJson sent = OrderedJson::parse(command.body.toStdString());
        const auto text = [&sent](const char *key) { return QString::fromStdString(sent.at(key).get<std::string>()); };
        QCOMPARE(text("prompt"), QStringLiteral("command select_top_perguntas"));
        QCOMPARE(text("programa"), QStringLiteral("Command"));
        // topQuestions is given a model and no module or program, so these two are fixed by the
        // client.
        QCOMPARE(text("modulo"), QStringLiteral("Geral"));
        QCOMPARE(text("modelo"), QStringLiteral("lento"));
    }

    void incompleteSessionSendsNothing_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        // Spaces alone count as missing, just like an empty string.
        QTest::newRow("blank session id") << QStringLiteral("  ") << QStringLiteral("EMP1") << QStringLiteral("ana");
        QTest::newRow("empty company") << QStringLiteral("s") << QString() << QStringLiteral("ana");
        QTest::newRow("user of spaces") << QStringLiteral("s") << QStringLiteral("EMP1") << QStringLiteral("   ");
    }
    void incompleteSessionSendsNothing()
    {
        QFETCH(QString, sessionId);
        QFETCH(QString, company);
        QFETCH(QString, user);
        // The back end would answer if asked. That makes the empty request list at the end proof
        // that the client stopped before sending.
        m_backend->onPath(QStringLiteral("/"), [](const SoapRequest &request) { return SampleAssistant::reply(request); });
        QuenzorSession session = fixedSession();
        session.sessionId = sessionId;
        session.company = company;
        session.user = user;
        JqAiService service(m_backend->url());
        // The three calls share one check, and so one message.
        const QString expected = QStringLiteral("FormatError: Sessão de IA incompleta. Volte a iniciar sessão.");
        QCOMPARE(failureOf(askNow(service, QStringLiteral("Olá"), session)->error), expected);
        QCOMPARE(failureOf(awaitTask(service.clearHistory(session, JqAiChoice{})).error), expected);
        QCOMPARE(failureOf(awaitTask(service.topQuestions(session, QStringLiteral("medio"))).error), expected);
        QVERIFY(m_backend->requests().isEmpty());
    }

    // The canned assistant, as kivo_local_backend serves it.
    void cannedAssistantAnswers()
    {
        m_backend->onPath(QStringLiteral("/"), [](const SoapRequest &request) { return SampleAssistant::reply(request); });
        JqAiService service(m_backend->url());

        const QString chartQuestion = QStringLiteral("Mostra um gráfico das vendas mensais");
        const auto chart = askNow(service, chartQuestion);
        // Checked first, because the lines below read through the optional answer.
        QCOMPARE(failureOf(chart->error), QStringLiteral("none"));
        QCOMPARE(chart->statuses, (QStringList{QStringLiteral("A analisar a pergunta..."),
                                               QStringLiteral("A consultar os dados da empresa EMP1...")}));
        QVERIFY(chart->answer->answer.startsWith(QStringLiteral("Vendas mensais")));
        QVERIFY(chart->answer->chartDescription);
        QCOMPARE(QString::fromStdString(chart->answer->chartDescription->at("type").get<std::string>()),
                 QStringLiteral("bar"));
        QCOMPARE(int(chart->answer->chartDescription->at("series").size()), 2);
        // The sample's time depends on the question: these 36 characters give 180 + 7 * 36 = 432
        // ms. size() counts the accented letter once, not as its two bytes.
        QCOMPARE(chart->answer->elapsedMs, std::optional<qint64>(180 + 7 * chartQuestion.size()));
        // Exact only because the clock is fixed.
        QCOMPARE(chart->answer->traceId, QStringLiteral("ovr-%1").arg(fixedMicros));

        const auto file = askNow(service, QStringLiteral("Quero um ficheiro"));
        QCOMPARE(file->answer->attachmentName, std::optional<QString>(QStringLiteral("vendas-mensais.csv")));
        // The strict option makes a stray character an error; by default the decoder would skip it
        // and hide a damaged attachment.
        const auto bytes = QByteArray::fromBase64Encoding(file->answer->attachmentBase64.value_or(QString()).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(bytes);
        QVERIFY(bytes.decoded.startsWith("mes;loja;online\n"));

        const auto sql = askNow(service, QStringLiteral("Mostra o SQL"));
        QVERIFY(sql->answer->sqlUsed.startsWith(QStringLiteral("SELECT")));
        // The answer is handed over with its markup; ask() does not turn it into plain text.
        QVERIFY(sql->answer->answer.startsWith(QStringLiteral("<p>")));

        const auto questions = awaitTask(service.topQuestions(fixedSession(), QStringLiteral("medio")));
        QCOMPARE(questions.value, std::optional<QStringList>(SampleAssistant::sampleQuestions()));
        QVERIFY(awaitTask(service.clearHistory(fixedSession(), JqAiChoice{})).ok());
    }

    void streaming_data()
    {
        // A row is a reply body, the way it is cut, and what the caller should see. The content
        // type decides how it is read: application/json as a whole, the other types used here line
        // by line.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("outcome"); // the answer, or the failure
        QTest::addColumn<std::optional<qint64>>("elapsed");
        QTest::addColumn<int>("size"); // bytes per chunk, 0: the whole body in one
        const QByteArray ndjson = "application/x-ndjson";
        // A case without its chunk size, so that the loop below can run each one at every size.
        struct Case
        {
            const char *name;
            QByteArray body;
            QByteArray contentType;
            QStringList statuses;
            // An answer is written as it is and a failure in the form failureOf gives, "<kind>:
            // <message>".
            QString outcome;
            std::optional<qint64> elapsed;
        };
        // In "three lines" the first has fim "0" and becomes a status, the second has no fim and
        // is the answer, and [DONE] is not JSON and is passed over. In "first present key decides"
        // the empty resposta hides "t", so that line reports no status, while "u" from the next
        // line is reported. In "one object over several lines" no single line holds the object, so
        // the text has to be read again as a whole.
        const Case cases[] = {
            {"three lines", "data: {\"fim\":\"0\",\"resposta\":\"A pensar\"}\r\n"
                            "data: {\"resposta\":\"Resposta final\",\"took_ms\":\"1234\"}\r\ndata: [DONE]\r\n",
             ndjson, {"A pensar"}, "Resposta final", 1234},
            {"last final line wins", "{\"resposta\":\"a\"}\n{\"resposta\":\"b\"}\n", ndjson, {}, "b", {}},
            {"fim as the number 0", "{\"fim\":0,\"resposta\":\"p\"}\n{\"resposta\":\"r\"}", ndjson, {"p"}, "r", {}},
            {"fim 1 and true are final", "{\"fim\":1,\"resposta\":\"a\"}\r{\"fim\":true,\"resposta\":\"b\"}\r",
             "text/event-stream", {}, "b", {}},
            {"first present key decides",
             "{\"fim\":0,\"resposta\":\"\",\"texto\":\"t\"}\n{\"fim\":0,\"texto\":\"u\"}\n{\"resposta\":\"r\"}\n",
             ndjson, {"u"}, "r", {}},
            {"indented prefix read in a stream", "   data: {\"resposta\":\"r\"}  \n", ndjson, {}, "r", {}},
            {"only progress lines", "data: {\"fim\":0,\"resposta\":\"a\"}\ndata: {\"fim\":\"0\",\"resposta\":\"b\"}\n",
             ndjson, {"a", "b"}, "JqAiException: O serviço de IA devolveu uma resposta inválida.", {}},
            {"no lines", "", ndjson, {}, "JqAiException: O serviço de IA devolveu uma resposta vazia.", {}},
            {"one object over several lines", "{\n  \"resposta\": \"multi\",\n  \"took_ms\": 5\n}\n",
             "application/json-seq", {}, "multi", 5},
            {"bare string body", "\"Só texto\"", "text/plain; charset=utf-8", {}, "Só texto", {}},
            {"error in the final line", "{\"fim\":0,\"resposta\":\"p\"}\n{\"erro\":\"1\",\"erro_texto\":\"Sem dados\"}\n",
             ndjson, {"p"}, "JqAiException: Sem dados", {}},
            {"malformed UTF-8", "{\"resposta\":\"\xc3\x28\"}\n", ndjson, {},
             "FormatError: A resposta do serviço de IA não é texto UTF-8 válido.", {}},
            {"whole JSON body", "{\"resposta\":\"inteira\",\"took_ms\":9}", "application/json", {}, "inteira", 9},
            {"whole body, malformed UTF-8", "{\"resposta\":\"\xff\"}", "application/json", {},
             "FormatError: A resposta do serviço de IA não é texto UTF-8 válido.", {}},
        };
        for (const Case &c : cases) {
            // One byte at a time splits characters and CR LF pairs, 5 cuts inside keys and values,
            // and 0 sends everything together. The 14 cases make 42 rows, and the result may not
            // depend on the cut.
            for (int size : {0, 1, 5}) {
                QTest::addRow("%s, chunks of %d", c.name, size)
                    << c.body << c.contentType << c.statuses << c.outcome << c.elapsed << size;
            }
        }
    }
    void streaming()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, statuses);
        QFETCH(QString, outcome);
        QFETCH(std::optional<qint64>, elapsed);
        QFETCH(int, size);
        // The handler runs later, when the request arrives, so it keeps its own copies of the
        // row's values.
        m_backend->onPath(QStringLiteral("/"), [body, contentType, size](const SoapRequest &) {
            return streamedReply(body, size, contentType);
        });
        JqAiService service(m_backend->url());
        const auto out = askNow(service, QStringLiteral("Pergunta"));
        // Compared for failures too: texts already reported stay reported when the answer then
        // fails, as "a" and "b" do in "only progress lines".
        QCOMPARE(out->statuses, statuses);
        QCOMPARE(out->answer ? out->answer->answer : failureOf(out->error), outcome);
        // A failure carries no time, so the column matters only when there is an answer.
        if (out->answer) {
            QCOMPARE(out->answer->elapsedMs, elapsed);
        }
    }

    void statusOtherThan200_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        // The rows cover a whole, a streamed and an unrelated content type, because the status
        // must decide before the body is read in either way.
        QTest::newRow("503 with JSON") << 503 << QByteArray("application/json");
        QTest::newRow("404 streamed") << 404 << QByteArray("application/x-ndjson");
        QTest::newRow("500 plain") << 500 << QByteArray("text/html");
    }
    void statusOtherThan200()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        m_backend->onPath(QStringLiteral("/"), [status, contentType](const SoapRequest &) {
            // The body by itself would be a good answer, so the failure can come only from the
            // status.
            return SoapReply{status, "{\"resposta\":\"não\"}", contentType};
        });
        JqAiService service(m_backend->url());
        QCOMPARE(failureOf(askNow(service, QStringLiteral("Olá"))->error),
                 QStringLiteral("JqAiException: O serviço de IA respondeu com HTTP %1.").arg(status));
    }

    void connectionFailureIsPassedOn()
    {
        // The address is taken while the back end still runs. Once it is destroyed, nothing
        // listens on that port and the connection is refused.
        const QUrl closed = m_backend->url(QString());
        m_backend.reset();
        JqAiService::setEndpointsForTesting(closed, closed);
        JqAiService service(closed);
        // A network failure keeps its own type and is not wrapped in JqAiException, so callers can
        // tell it from a refusal by the assistant.
        QCOMPARE(failureOf(askNow(service, QStringLiteral("Olá"))->error), QStringLiteral("GeneralError"));
    }

    void timeOuts_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("statuses");
        // Each stage goes quiet at a different point: before the headers, between two lines, or
        // inside a body that is read whole.
        QTest::newRow("no headers") << QStringLiteral("headers") << QStringList{};
        QTest::newRow("no next line") << QStringLiteral("line") << QStringList{"A pensar"};
        QTest::newRow("body never ends") << QStringLiteral("body") << QStringList{};
    }
    void timeOuts()
    {
        QFETCH(QString, stage);
        QFETCH(QStringList, statuses);
        JqAiLimits limits;
        // All four limits are equal, so the row alone decides which one runs out. The total time
        // keeps its default here.
        limits.headers = limits.line = limits.body = limits.rating = 800ms;
        JqAiService::setLimitsForTesting(limits);
        m_backend->onPath(QStringLiteral("/"), [stage](const SoapRequest &) {
            SoapReply reply{200, {}, "application/x-ndjson"};
            if (stage == u"headers") {
                // Holds the reply back altogether, so not even the headers arrive.
                reply.hold = true;
            } else if (stage == u"line") {
                // Lines that keep coming within the limit keep the answer alive.
                reply.chunks = {{0, "{\"fim\":0,\"resposta\":\"A pensar\"}\n"}, {300, "\n"}, {300, "\n"}};
                // The connection stays open and silent; closing it would end the answer instead of
                // running into the limit.
                reply.silenceAfterChunks = true;
            } else {
                // This type has the client wait for the complete body. It gets the start of an
                // object that is never finished.
                reply.contentType = "application/json";
                reply.chunks = {{0, "{\"resposta\":"}, {250, "\"a"}};
                reply.silenceAfterChunks = true;
            }
            return reply;
        });
        JqAiService service(m_backend->url());
        QElapsedTimer clock;
        clock.start();
        const auto out = askNow(service, QStringLiteral("Olá"));
        QCOMPARE(failureOf(out->error), QStringLiteral("DeadlineExceeded"));
        QCOMPARE(out->statuses, statuses);
        if (stage == u"line") {
            // The last line comes at about 600 ms and the limit then runs for 800 more, which ends
            // near 1400 ms. A limit counted once from the start would end near 800. The bound of
            // 1300 leaves room for timer inaccuracy.
            QVERIFY2(clock.elapsed() >= 1300, "each line restarts the limit");
        }
    }

    // Lines that keep coming never keep an answer open past its total time, nor past its size.
    void aStreamedAnswerIsBoundedInTimeAndSize_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<QString>("failure");
        QTest::newRow("lines every 200 ms, for ever") << true << QStringLiteral("DeadlineExceeded");
        QTest::newRow("a line bigger than the cap")
            << false << QStringLiteral("FormatError: A resposta do serviço de IA é demasiado longa.");
    }
    void aStreamedAnswerIsBoundedInTimeAndSize()
    {
        QFETCH(bool, endless);
        QFETCH(QString, failure);
        JqAiLimits limits;
        // Well above the 200 ms between lines, so in the endless row this limit cannot be the one
        // that ends the answer.
        limits.line = 800ms;
        limits.total = 1500ms;
        // Less than the 8000 letters of the long line, which therefore passes the cap before it is
        // complete.
        limits.maxBytes = 4096;
        JqAiService::setLimitsForTesting(limits);
        m_backend->onPath(QStringLiteral("/"), [endless](const SoapRequest &) {
            SoapReply reply{200, {}, "application/x-ndjson"};
            if (endless) {
                // The lines go on for 29 * 200 = 5800 ms, well past both the total time and the
                // bound checked below.
                for (int i = 0; i < 30; ++i) {
                    reply.chunks.append({i == 0 ? 0 : 200, "{\"fim\":0,\"resposta\":\"A pensar\"}\n"});
                }
            } else {
                reply.chunks = {{0, "{\"fim\":0,\"resposta\":\"" + QByteArray(8000, 'a') + "\"}\n"}};
            }
            // Keeps the connection open in both rows, so the end has to come from the client's own
            // limits.
            reply.silenceAfterChunks = true;
            return reply;
        });
        JqAiService service(m_backend->url());
        QElapsedTimer clock;
        clock.start();
        const auto out = askNow(service, QStringLiteral("Olá"));
        QCOMPARE(failureOf(out->error), failure);
        if (endless) {
            // The total of 1500 ms should end it; 4000 leaves room for a slow machine and still
            // lies before the last line at 5800 ms.
            QVERIFY2(clock.elapsed() < 4000, "the total time ends it while lines still come");
            // The texts that came before the limit were passed on as they arrived.
            QVERIFY(!out->statuses.isEmpty());
        }
    }

    void destroyedServiceEndsItsTask()
    {
        m_backend->onPath(QStringLiteral("/"), [](const SoapRequest &) {
            SoapReply reply{200, {}, "application/x-ndjson"};
            reply.chunks = {{0, "{\"fim\":0,\"resposta\":\"A pensar\"}\n"}};
            // No final line follows, so the call is still waiting when the service is destroyed.
            reply.silenceAfterChunks = true;
            return reply;
        });
        // Held by pointer so that the test chooses the moment of destruction.
        auto service = std::make_unique<JqAiService>(m_backend->url());
        auto out = std::make_shared<Streamed>();
        // The call runs up to its first suspension here and goes on in the event loop. The
        // variable holds the task until the test ends.
        QCoro::Task<void> task = askInto(service.get(), fixedSession(), QStringLiteral("Olá"), out);
        // Runs the event loop until the status arrives, which shows that the call is in the middle
        // of its answer.
        QTRY_COMPARE(out->statuses, QStringList{QStringLiteral("A pensar")});
        QVERIFY(!out->done);
        // The coroutine is suspended inside a call on this object. It must be resumed with an
        // exception; otherwise whoever awaits it would wait for ever.
        service.reset();
        QTRY_VERIFY(out->done);
        // Any kind of exception will do; what counts is that the task ends and gives no answer.
        QVERIFY(out->error);
        QVERIFY(!out->answer);
    }

    // The rating goes to the sample back end's handler, which keeps it once per ComId.
    void ratingStoredOncePerComId()
    {
        // From here the sample's own handler and database answer, not a scripted reply.
        SampleBackend &sample = m_backend->useSampleBackend();
        QuenzorSession session = fixedSession();
        // The id comes from the sample, made for the same company that the session names below.
        session.sessionId = m_backend->sampleSession(QStringLiteral("x"));
        session.company = QStringLiteral("x");
        session.user = QStringLiteral("demo");
        JqAiService service(m_backend->url());
        JqAiRating rating;
        rating.answer = QStringLiteral("SELECT 1");
        // A blank comment is replaced by the answer, which is why the "ideal" column below also
        // holds "SELECT 1".
        rating.comment = QStringLiteral("  ");
        rating.liked = false;
        rating.module = QStringLiteral("Geral");
        rating.program = QStringLiteral("velmo");
        rating.question = QStringLiteral("Quanto vendi?");
        // A retry of the rating carries its id.
        rating.comId = QuenzorActionId::make();
        QVERIFY(awaitTask(service.feedback(session, rating)).ok());
        // The unchanged rating carries the same ComId, as a retry would. It must succeed for the
        // caller without adding a row.
        QVERIFY(awaitTask(service.feedback(session, rating)).ok());
        const SoapRequest &sent = m_backend->requests().constLast();
        QCOMPARE(sent.path, QByteArray("/service.asmx"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(sent.header("SOAPAction"), (QuenzorConfig::serviceNamespace() + QStringLiteral("Mob")).toUtf8());

        QSqlQuery stored(sample.database());
        // The values below are read by position, so this column list and the indexes 0 to 6 must
        // change together.
        QVERIFY(stored.exec(QStringLiteral("SELECT company, user_name, question, answer, ideal, liked, level "
                                           "FROM assistant_ratings")));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("x"));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("demo"));
        QCOMPARE(stored.value(2).toString(), rating.question);
        QCOMPARE(stored.value(3).toString(), QStringLiteral("SELECT 1"));
        QCOMPARE(stored.value(4).toString(), QStringLiteral("SELECT 1"));
        QCOMPARE(stored.value(5).toInt(), 0);
        // The level comes from the "Nivel" field of the session's row, not from the rating.
        QCOMPARE(stored.value(6).toString(), QStringLiteral("0"));
        QVERIFY2(!stored.next(), "the same ComId is stored once");

        // Moved on by one, so an id made from the clock now differs from the first one.
        Clock::setForTesting([] { return fixedMicros + 1; });
        rating.liked = true;
        rating.comId.clear(); // another rating: a new id
        QVERIFY(awaitTask(service.feedback(session, rating)).ok());
        QVERIFY(stored.exec(QStringLiteral("SELECT COUNT(*) FROM assistant_ratings")));
        QVERIFY(stored.next());
        // One row for the first two calls together and one for this rating.
        QCOMPARE(stored.value(0).toInt(), 2);
    }

    void ratingEnvelopeBytes()
    {
        m_backend->on(QStringLiteral("Mob"), QString(),
                      [](const SoapRequest &) { return SoapReply::mob("<Table><Confirmado>1</Confirmado></Table>"); });
        QuenzorSession session = fixedSession();
        // Markup characters in the session, the answer and the question show in the fixture how
        // each value is escaped inside the envelope.
        session.sessionId = QStringLiteral("id&<1>");
        session.user = QStringLiteral("ana \"a\"");
        JqAiService service(m_backend->url());
        JqAiRating rating;
        rating.answer = QStringLiteral("SELECT a FROM b WHERE c < 'd' & e > 1");
        rating.comment = QStringLiteral("  Devia ser por mês ");
        rating.liked = true;
        rating.module = QStringLiteral("Clientes");
        rating.program = QStringLiteral("Geral");
        rating.question = QStringLiteral("Vendas <por> mês?");
        // Set by hand, so the envelope has the same bytes on every run.
        rating.comId = QStringLiteral("1765000000123456-1");
        QVERIFY(awaitTask(service.feedback(session, rating)).ok());
        QCOMPARE(m_backend->requests().constLast().body + '\n', fixture(QStringLiteral("rating_envelope.xml")));
        // feedback() must send exactly what feedbackEnvelope builds, so a check of that function
        // also holds for what goes out.
        QCOMPARE(JqAiService::feedbackEnvelope(session, rating).toUtf8(), m_backend->requests().constLast().body);
    }

    void ratingRefused_data()
    {
        QTest::addColumn<SoapReply>("reply");
        // The status alone does not mean success: a fault sent with 200 must be recognised from
        // the body.
        QTest::newRow("200 with a fault") << SoapReply::fault(QStringLiteral("Sem permissão"), 200);
        QTest::newRow("500 with a fault") << SoapReply::fault(QStringLiteral("Erro interno"), 500);
        QTest::newRow("500 plain") << SoapReply{500, "erro", "text/plain"};
        // Here the Fault stands inside an ordinary reply, and still counts as a refusal.
        QTest::newRow("200 with a bare Fault element")
            << SoapReply::mob("<Fault>x</Fault>");
    }
    void ratingRefused()
    {
        QFETCH(SoapReply, reply);
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("IA.PUT_QUESTION"),
                      [reply](const SoapRequest &) { return reply; });
        JqAiService service(m_backend->url());
        // An empty rating is enough, as the scripted reply decides the result. Each row gives the
        // same message; the server's own text, such as "Erro interno", is not passed on.
        QCOMPARE(failureOf(awaitTask(service.feedback(fixedSession(), JqAiRating{})).error),
                 QStringLiteral("JqAiException: Não foi possível guardar a avaliação da resposta."));
    }

    void ratingTimeOut()
    {
        JqAiLimits limits;
        // Only the rating limit is shortened, so ending in time shows that feedback() uses this
        // one.
        limits.rating = 300ms;
        JqAiService::setLimitsForTesting(limits);
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("IA.PUT_QUESTION"), [](const SoapRequest &) {
            SoapReply reply = SoapReply::mob("<Table/>");
            reply.hold = true;
            return reply;
        });
        JqAiService service(m_backend->url());
        // A time-out keeps its own type and does not become the message for a refused rating.
        QCOMPARE(failureOf(awaitTask(service.feedback(fixedSession(), JqAiRating{})).error),
                 QStringLiteral("DeadlineExceeded"));
    }

private:
    // Replaced for each test row. It is null between rows, and also within a test that has
    // destroyed it.
    std::unique_ptr<FakeBackend> m_backend;
};

// Creates the application object whose event loop the network calls, the timers and the waiting
// macros need.
QTEST_MAIN(TestJqAiService)
#include "tst_jq_ai_service.moc"
