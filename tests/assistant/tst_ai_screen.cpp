// The assistant page against the sample back end's canned assistant and rating handler,
// in-process; scripted replies only for failures and what the sample never sends.
#include "assistant/ai_screen.h"

#include "assistant/ai_message_bubble.h"
#include "assistant/ai_rich_text_view.h"
#include "assistant/ai_screen_question_row.h"
#include "assistant/ai_screen_selectors.h"
#include "assistant/client/jq_ai_service.h"
#include "assistant/jq_ai_chart.h"
#include "assistant/jq_ai_chart_drawing.h"
#include "../repair/outbox_test_support.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include "assistant/sample_assistant.h"
#include "fake_backend.h"
#include "fake_plugins.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>


namespace {
// The prompt of an assistant request.
QString promptOf(const SoapRequest &request)
{
    // A body that is not a JSON object gives an empty text here, which matches none of the prompts
    // the tests script.
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prompt")).toString();
}

// A field that is missing or is not a string comes back empty, so a comparison with a real value
// fails instead of passing by accident.
QString fieldOf(const SoapRequest &request, const char *key)
{
    return QJsonDocument::fromJson(request.body).object().value(QLatin1String(key)).toString();
}

// Reads the data behind the items, the codes that are sent, and not the translated texts on show.
QStringList itemCodes(const QComboBox *box)
{
    QStringList codes;
    for (int i = 0; i < box->count(); ++i) {
        codes.append(box->itemData(i).toString());
    }
    return codes;
}

SoapReply jsonReply(const QJsonObject &object)
{
    return SoapReply{200, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}
} // namespace

// Each test runs between init() and cleanup() with its own back end, plug-ins, window and
// navigator. A test sets m_script or m_stepMs if it needs to, calls open() to push the page,
// drives it with type(), send() or ask(), and then looks at the page, at the requests the back end
// received and at the sample's database.
class TestAiScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it; cleanup() therefore has nothing to do for it.
    Navigator *m_navigator = nullptr;
    // Becomes null by itself when the navigator deletes the page, so a test that closes the page
    // holds no dangling pointer.
    QPointer<AiScreen> m_screen;
    // What the page answers for prompts a test scripts; anything else goes to the sample.
    std::function<std::optional<SoapReply>(const SoapRequest &)> m_script;
    // The delay handed to the sample with each request. It is read when the request arrives, so a
    // test can change it between two questions.
    int m_stepMs = 0;

    // A complete session for the given access level. Company "x" and user "demo" are also part of
    // the key of the outbox, so the tests that open a WriteOutbox themselves must use the same
    // two.
    QuenzorSession session(const QString &level)
    {
        QuenzorSession s;
        s.sessionId = m_backend->sampleSession(QStringLiteral("x"));
        s.company = QStringLiteral("x");
        s.user = QStringLiteral("demo");
        s.language = QStringLiteral("PT");
        s.row = Row{{QStringLiteral("Empresa"), QStringLiteral("x")}, {QStringLiteral("Nivel"), level}};
        return s;
    }

    // Returns once the frequent questions have arrived or failed, so a test starts with no request
    // of the page's own start still under way. The default level "1" may not choose program or
    // topic.
    void open(const QString &level = QStringLiteral("1"))
    {
        auto *screen = new AiScreen(session(level), m_backend->url());
        m_screen = screen;
        // The pointers are parameters and not captures: parameters are copied into the coroutine
        // and outlive its suspension, while captures would die with this temporary lambda at the
        // end of the statement.
        [](Navigator *navigator, QWidget *page) -> QCoro::Task<void> { co_await navigator->push(page); }(m_navigator,
                                                                                                         screen);
        // The frequent questions are read once, at the start.
        QTRY_VERIFY(!m_screen->topQuestions().isEmpty() || m_screen->topQuestionError());
    }

    // These include the page's own commands, such as the one for the frequent questions, and not
    // just the typed questions. Tests therefore look at the last request or count from a size
    // taken earlier. Ratings are looked up with requestsFor() instead.
    QList<SoapRequest> assistantRequests() const
    {
        QList<SoapRequest> out;
        for (const SoapRequest &request : m_backend->requests()) {
            if (request.path == "/") {
                out.append(request);
            }
        }
        return out;
    }

    QToolButton *button(const QString &name) const { return m_screen->findChild<QToolButton *>(name); }
    // Searches the newest bubble alone, as each answer has buttons of the same names. The result
    // is null if the bubble has no such button, which several tests rely on to show that an action
    // is not offered.
    QToolButton *lastBubbleButton(const QString &name) const
    {
        return m_screen->bubbles().constLast()->findChild<QToolButton *>(name);
    }
    QString waitingText() const
    {
        const auto *row = m_screen->findChild<QWidget *>(QStringLiteral("aiWaitingRow"));
        // isVisibleTo() asks whether the row itself is hidden within the page, whatever the state
        // of the window. An empty text thus means that the page is not waiting.
        return row->isVisibleTo(m_screen) ? m_screen->findChild<QLabel *>(QStringLiteral("aiWaitingText"))->text()
                                         : QString();
    }
    // Puts the text in at once and without key events, so the capital letters added while typing
    // do not touch it.
    void type(const QString &text) { m_screen->questionRow()->setText(text); }
    void send() { QTest::mouseClick(m_screen->questionRow()->sendButton(), Qt::LeftButton); }
    // Sends `text` and waits for the exchange to end.
    void ask(const QString &text)
    {
        type(text);
        send();
        // This works because the page starts waiting within the click itself; if it began later,
        // the check would pass before the question was sent. It ends on a failure as well as on an
        // answer.
        QTRY_VERIFY(!m_screen->awaitingAnswer());
    }
    // Null while the page itself is on top, so a test can wait for a dialog to open by polling
    // this.
    QDialog *openDialog() const { return qobject_cast<QDialog *>(m_navigator->topRoute()); }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // The order matters: the language is set before any widget takes its texts, and the back end
    // exists before its address is given to the service.
    void init()
    {
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        m_fakes = FakePlugins();
        m_fakes.install();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_script = nullptr;
        m_stepMs = 0;
        // The handler looks at m_script and m_stepMs at each request, so a test can change them
        // after the page is open.
        m_backend->onPath(QStringLiteral("/"), [this](const SoapRequest &request) {
            if (m_script) {
                // A script that returns nothing leaves the request to the sample, so a test can
                // fail one prompt and have the others answered as usual.
                if (std::optional<SoapReply> scripted = m_script(request)) {
                    return *scripted;
                }
            }
            return SampleAssistant::reply(request, m_stepMs);
        });
        JqAiService::setEndpointsForTesting(m_backend->url(QString()), m_backend->url());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 800);
        m_navigator = new Navigator(m_window.get());
        // An empty page lies at the bottom, so the assistant is never the first route and can be
        // popped like any other page.
        m_navigator->push(new QWidget);
        m_window->show();
    }

    // The window goes first, and the page with it, while the back end it talks to still exists.
    // The outbox is emptied so that a rating kept by one test is not sent again in the next, and
    // the last two calls take back the settings made in init().
    void cleanup()
    {
        m_window.reset();
        m_backend.reset();
        clearOutboxForTest();
        JqAiService::setEndpointsForTesting(std::nullopt, std::nullopt);
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    void selectorsFollowTheAccessLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<bool>("mayChoose");
        // The list is left empty for level "0" because the test checks the number of its topics
        // instead.
        QTest::newRow("0") << "0" << QStringList() << true; // all 21, checked apart
        QTest::newRow("1") << "1" << QStringList{"Administrador", "Administrativo", "Geral", "Clientes"} << false;
        QTest::newRow("2") << "2" << QStringList{"Administrativo", "Clientes", "Geral"} << false;
        QTest::newRow("other") << "7" << QStringList{"Geral"} << false;
    }
    // Checks the lists and then what is sent. Level "0" picks another program and topic, which
    // must reach the request; the other levels cannot, so their request must carry the preselected
    // "velmo" and "Geral".
    void selectorsFollowTheAccessLevel()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, topics);
        QFETCH(bool, mayChoose);
        open(level);
        AiScreenSelectors *selectors = m_screen->selectors();
        QCOMPARE(itemCodes(selectors->models()), (QStringList{"rapido", "medio", "lento"}));
        QCOMPARE(selectors->models()->currentText(), QStringLiteral("Médio"));
        QVERIFY(selectors->models()->isEnabled());
        QCOMPARE(selectors->programs()->isEnabled(), mayChoose);
        QCOMPARE(selectors->topics()->isEnabled(), mayChoose);
        QCOMPARE(selectors->programs()->currentData().toString(), QStringLiteral("velmo"));
        QCOMPARE(selectors->topics()->currentData().toString(), QStringLiteral("Geral"));
        if (mayChoose) {
            QCOMPARE(selectors->topics()->count(), 21);
            // The seventh topic has the code "T", so this shows that the list displays a name and
            // not the code.
            QCOMPARE(selectors->topics()->itemText(6), QStringLiteral("Transportes"));
            selectors->programs()->setCurrentIndex(selectors->programs()->findData(QStringLiteral("Geral")));
            selectors->topics()->setCurrentIndex(selectors->topics()->findData(QStringLiteral("Reparacoes")));
        } else {
            QCOMPARE(itemCodes(selectors->topics()), topics);
        }
        // The first model, "rapido", is not the preselected one, so the request shows that the
        // choice was used.
        selectors->models()->setCurrentIndex(0);
        ask(QStringLiteral("Olá"));
        const SoapRequest asked = assistantRequests().constLast();
        QCOMPARE(fieldOf(asked, "modelo"), QStringLiteral("rapido"));
        QCOMPARE(fieldOf(asked, "programa"), mayChoose ? QStringLiteral("Geral") : QStringLiteral("velmo"));
        QCOMPARE(fieldOf(asked, "modulo"), mayChoose ? QStringLiteral("Reparacoes") : QStringLiteral("Geral"));
        QCOMPARE(fieldOf(asked, "nivel"), level);
    }

    void questionShowsItsProgressThenTheAnswer()
    {
        // Each step of the sample takes this long, which keeps the waiting texts on show long
        // enough for the polling below to catch them one after the other.
        m_stepMs = 150;
        m_window->resize(1100, 500); // the answer's chart does not fit: the conversation scrolls
        open();
        QCOMPARE(m_screen->messages().size(), 1);
        QCOMPARE(m_screen->messages().constFirst().bubbleText,
                 QStringLiteral("Olá, bem-vindo! Em que posso ajudar?"));
        QVERIFY(!button(QStringLiteral("aiLastQuestionButton"))->isEnabled());

        const QString question = QStringLiteral("Mostra um gráfico das vendas mensais");
        // The spaces and the line break around the question must be gone from the bubble and from
        // the request.
        type(QStringLiteral("  ") + question + QStringLiteral("\n"));
        send();
        // These checks run right after the click, before any reply can be handled: the field is
        // already empty, sending and clearing are off and the question has its bubble.
        QVERIFY(m_screen->awaitingAnswer());
        QCOMPARE(m_screen->questionRow()->text(), QString());
        QVERIFY(!m_screen->questionRow()->sendButton()->isEnabled());
        QVERIFY(!button(QStringLiteral("aiClearButton"))->isEnabled());
        QCOMPARE(m_screen->messages().constLast().bubbleText, question);
        QVERIFY(m_screen->messages().constLast().fromUser);
        QCOMPARE(waitingText(), QStringLiteral("Ovrena está a responder…"));
        // The first waiting text comes from the page at once; this one and the next arrive while
        // the sample works through its steps.
        QTRY_COMPARE(waitingText(), QStringLiteral("A analisar a pergunta..."));
        QTRY_COMPARE(waitingText(), QStringLiteral("A consultar os dados da empresa x..."));
        QTRY_VERIFY(!m_screen->awaitingAnswer());
        QCOMPARE(waitingText(), QString());
        // Scrolled to the very end, though the answer's chart was laid out after it arrived.
        const QScrollBar *bar = m_screen->findChild<QScrollArea *>(QStringLiteral("aiConversation"))->verticalScrollBar();
        // A maximum above zero proves that the conversation really scrolls; without that, 0 == 0
        // would pass in a window tall enough for everything.
        QTRY_VERIFY2(bar->maximum() > 0 && bar->value() == bar->maximum(),
                     qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));

        const QList<AiMessage> messages = m_screen->messages();
        // The greeting, the question and its answer.
        QCOMPARE(messages.size(), 3);
        const AiMessage &answer = messages.constLast();
        QVERIFY(answer.reply && !answer.fromUser);
        QCOMPARE(answer.askedQuestion, question);
        QVERIFY(answer.bubbleText.startsWith(QStringLiteral("Vendas mensais")));
        AiMessageBubble *bubble = m_screen->bubbles().constLast();
        // Body without its sources, the chart drawn, the sources offered apart.
        const QString body = bubble->findChild<QLabel *>(QStringLiteral("aiBubbleBody"))->text();
        QVERIFY(body.startsWith(QStringLiteral("Vendas mensais")));
        QVERIFY(!body.contains(QStringLiteral("Fontes")));
        auto *chart = bubble->findChild<JqAiChart *>();
        QVERIFY(chart && chart->drawing());
        QCOMPARE(chart->data().seriesNames, (QStringList{"Loja", "Online"}));
        // Polled, as the drawing gets its final width in a later layout pass.
        QTRY_VERIFY(chart->drawing()->width() > 200);
        QVERIFY(lastBubbleButton(QStringLiteral("aiSourcesButton")));
        QVERIFY(!lastBubbleButton(QStringLiteral("aiSqlButton")));
        QVERIFY(!lastBubbleButton(QStringLiteral("aiFileButton")));
        // The sample's time depends on the length of the prompt: the 36 characters of this
        // question give 180 + 7 * 36 = 432 ms. With the blanks typed around it the number would be
        // higher, so this also shows that the trimmed text was sent. The id repeats the one in the
        // request's header.
        QCOMPARE(bubble->findChild<QLabel *>(QStringLiteral("aiTimeLine"))->text(),
                 QStringLiteral("%1 ms • id ovr-").arg(180 + 7 * question.size())
                     + QString::fromLatin1(assistantRequests().constLast().header("x-request-id")));

        // The last question goes back into the field on request.
        QVERIFY(button(QStringLiteral("aiLastQuestionButton"))->isEnabled());
        QTest::mouseClick(button(QStringLiteral("aiLastQuestionButton")), Qt::LeftButton);
        QCOMPARE(m_screen->questionRow()->text(), question);
    }

    // Goes through the actions of one exchange: copying takes the whole answer, the dialog shows
    // its sources alone, and the question and the greeting offer less than the answer does.
    void answerActionsCopyAndShowDetails()
    {
        open();
        ask(QStringLiteral("Mostra um gráfico"));
        const AiMessage answer = m_screen->messages().constLast();
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiCopyButton")), Qt::LeftButton);
        // The whole text, sources included.
        QCOMPARE(QApplication::clipboard()->text(), JqAiService::plainText(answer.bubbleText));
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Fontes e relevância: documentos")));

        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiSourcesButton")), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->windowTitle(), QStringLiteral("Fontes e relevância"));
        QCOMPARE(openDialog()->findChild<QPlainTextEdit *>(QStringLiteral("aiDetailsText"))->toPlainText(),
                 answer.parts().sources);
        QTest::mouseClick(openDialog()->findChild<QPushButton *>(QStringLiteral("aiDetailsClose")), Qt::LeftButton);
        // Waits until the dialog has left the navigator; the next click is meant for the page
        // below it.
        QTRY_COMPARE(m_navigator->topRoute(), m_screen.data());

        // A question offers only to be put back into the field.
        AiMessageBubble *question = m_screen->bubbles().at(1);
        QVERIFY(!question->findChild<QToolButton *>(QStringLiteral("aiCopyButton")));
        QTest::mouseClick(question->findChild<QToolButton *>(QStringLiteral("aiPutQuestionButton")), Qt::LeftButton);
        QCOMPARE(m_screen->questionRow()->text(), QStringLiteral("Mostra um gráfico"));
        // The greeting has no actions.
        QVERIFY(m_screen->bubbles().constFirst()->findChildren<QToolButton *>().isEmpty());
    }

    void typedSentencesStartWithACapital()
    {
        open();
        QPlainTextEdit *field = m_screen->questionRow()->field();
        // Sent key by key, since the capitals are made while typing. The point in "3.5" has no
        // space after it and so starts no sentence, while the two spaces after the question mark
        // still do.
        QTest::keyClicks(field, QStringLiteral("ola. vendas de 3.5 mil?  sim! e"));
        QCOMPARE(m_screen->questionRow()->text(), QStringLiteral("Ola. Vendas de 3.5 mil?  Sim! E"));
        // A chosen text is put in as it is.
        m_screen->questionRow()->setText(QStringLiteral("vendas"));
        QCOMPARE(m_screen->questionRow()->text(), QStringLiteral("vendas"));
    }

    // The ways in which a question can fail, each with the words shown to the user. The service's
    // own text is used if it sends one; an empty one gives the same general message as a dropped
    // connection.
    void failedQuestionGoesBackIntoTheField_data()
    {
        QTest::addColumn<SoapReply>("reply");
        QTest::addColumn<QString>("snack");
        QTest::newRow("status 503") << SoapReply{503, "{}", "application/json"}
                                    << QStringLiteral("O serviço de IA respondeu com HTTP 503.");
        QTest::newRow("error without its text")
            << SoapReply{200, "{\"erro\":\"1\",\"erro_texto\":\"\"}", "application/json"}
            << QStringLiteral("O serviço de IA não respondeu. Tente novamente.");
        QTest::newRow("error with its text")
            << SoapReply{200, "{\"erro\":\"1\",\"erro_texto\":\"Sem acesso aos dados\"}", "application/json"}
            << QStringLiteral("Sem acesso aos dados");
        SoapReply dropped;
        dropped.drop = true;
        QTest::newRow("connection dropped") << dropped << QStringLiteral("O serviço de IA não respondeu. Tente novamente.");
        // The byte 0xff occurs nowhere in valid UTF-8, so the reply cannot be decoded although its
        // status is 200.
        QTest::newRow("not UTF-8") << SoapReply{200, "{\"resposta\":\"\xff\"}", "application/json"}
                                   << QStringLiteral("A resposta do serviço de IA não é texto UTF-8 válido.");
    }
    // The first question succeeds before the script is set, which shows that a later failure
    // leaves the earlier exchange alone.
    void failedQuestionGoesBackIntoTheField()
    {
        QFETCH(SoapReply, reply);
        QFETCH(QString, snack);
        open();
        ask(QStringLiteral("Primeira"));
        // The reply is captured by value, because m_script keeps this function after the test has
        // returned.
        m_script = [reply](const SoapRequest &request) -> std::optional<SoapReply> {
            return promptOf(request) == u"Segunda" ? std::optional<SoapReply>(reply) : std::nullopt;
        };
        ask(QStringLiteral("Segunda"));
        QCOMPARE(m_screen->messages().size(), 3); // the greeting and the first exchange
        // The bubble of the failed question has been taken away again, so the last message is the
        // answer to the first one.
        QCOMPARE(m_screen->messages().constLast().askedQuestion, QStringLiteral("Primeira"));
        QCOMPARE(m_screen->questionRow()->text(), QStringLiteral("Segunda"));
        QCOMPARE(SnackBar::currentText(m_screen), snack);
        QVERIFY(m_screen->questionRow()->sendButton()->isEnabled());
        QCOMPARE(m_screen->lastQuestion(), QStringLiteral("Segunda"));
    }

    // An empty session cannot be made with open(), so the page is pushed here in the same way.
    // Both the frequent questions and the typed question must fail before anything is sent.
    void incompleteSessionIsWordedAndSendsNothing()
    {
        auto *screen = new AiScreen(QuenzorSession{}, m_backend->url());
        m_screen = screen;
        [](Navigator *navigator, QWidget *page) -> QCoro::Task<void> { co_await navigator->push(page); }(m_navigator,
                                                                                                         screen);
        QTRY_VERIFY(m_screen->topQuestionError());
        ask(QStringLiteral("Olá"));
        QCOMPARE(SnackBar::currentText(m_screen), QStringLiteral("Sessão de IA incompleta. Volte a iniciar sessão."));
        QCOMPARE(m_screen->messages().size(), 1);
        QVERIFY(assistantRequests().isEmpty());
    }

    void blankTextOrASecondSendDoesNothing()
    {
        open();
        // Leaves out what the page already sent when it opened.
        const qsizetype before = assistantRequests().size();
        type(QStringLiteral("   \n  "));
        send();
        QVERIFY(!m_screen->awaitingAnswer());
        QCOMPARE(m_screen->messages().size(), 1);

        m_stepMs = 200;
        type(QStringLiteral("Uma"));
        send();
        QVERIFY(m_screen->awaitingAnswer());
        // The field can still be written in while an answer is awaited, and its text must survive
        // the answer's arrival.
        type(QStringLiteral("Outra"));
        // Neither the button (off) nor Enter in the field starts a second question; nor a clear.
        QTest::keyClick(m_screen->questionRow()->field(), Qt::Key_Return);
        QTest::mouseClick(button(QStringLiteral("aiClearButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_screen->awaitingAnswer());
        QCOMPARE(m_screen->questionRow()->text(), QStringLiteral("Outra"));
        // Had the clear gone through, the greeting would be the one message left.
        QCOMPARE(m_screen->messages().size(), 3);
        const QList<SoapRequest> sent = assistantRequests().mid(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(promptOf(sent.constFirst()), QStringLiteral("Uma"));
    }

    // Clears twice. The first time the service fails and the conversation must stay as it was; the
    // second time it succeeds and takes the messages, the last question and the draft with it.
    void clearLeavesTheGreeting()
    {
        open();
        ask(QStringLiteral("Olá"));
        QCOMPARE(m_screen->messages().size(), 3);
        m_script = [](const SoapRequest &request) -> std::optional<SoapReply> {
            // Fails the clear command alone, so the question asked before is answered by the
            // sample.
            if (promptOf(request) == u"command clear history") {
                return SoapReply{500, "{}", "application/json"};
            }
            return std::nullopt;
        };
        QTest::mouseClick(button(QStringLiteral("aiClearButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_screen->awaitingAnswer());
        QCOMPARE(SnackBar::currentText(m_screen), QStringLiteral("O serviço de IA respondeu com HTTP 500."));
        QCOMPARE(m_screen->messages().size(), 3);

        m_script = nullptr;
        type(QStringLiteral("rascunho"));
        QTest::mouseClick(button(QStringLiteral("aiClearButton")), Qt::LeftButton);
        QVERIFY(m_screen->awaitingAnswer());
        QTRY_VERIFY(!m_screen->awaitingAnswer());
        QCOMPARE(m_screen->messages().size(), 1);
        // A message without a reply is not an answer: what is left is the greeting.
        QVERIFY(!m_screen->messages().constFirst().reply);
        QCOMPARE(m_screen->lastQuestion(), QString());
        QCOMPARE(m_screen->questionRow()->text(), QString());
        QVERIFY(!button(QStringLiteral("aiLastQuestionButton"))->isEnabled());
        const SoapRequest cleared = assistantRequests().constLast();
        QCOMPARE(promptOf(cleared), QStringLiteral("command clear history"));
        // The command goes out with the chosen model, like a question.
        QCOMPARE(fieldOf(cleared, "modelo"), QStringLiteral("medio"));
    }

    // Follows one answer through a cancelled dislike, a dislike without a comment and a like, then
    // reads from the sample's database what was really stored.
    void ratingsAreStoredAndThanked()
    {
        open();
        ask(QStringLiteral("Mostra o SQL dos clientes"));
        const AiMessage answer = m_screen->messages().constLast();
        // The sample answers this prompt with SQL, which the rating below must carry in place of
        // the shown text.
        QVERIFY(!answer.reply->sqlUsed.isEmpty());
        QVERIFY(lastBubbleButton(QStringLiteral("aiSqlButton")));
        // HTML answers are never split.
        QVERIFY(!lastBubbleButton(QStringLiteral("aiSourcesButton")));
        QVERIFY(m_screen->bubbles().constLast()->findChild<AiRichTextView *>());

        // A dislike cancelled sends nothing.
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiDislikeButton")), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QTest::mouseClick(openDialog()->findChild<QPushButton *>(QStringLiteral("aiCommentCancel")), Qt::LeftButton);
        QTRY_COMPARE(m_navigator->topRoute(), m_screen.data());
        QVERIFY(m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION")).isEmpty());

        // A dislike with an empty comment: the SQL as the answer and as the ideal.
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiDislikeButton")), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        // A comment of blanks must count as empty, or the spaces would be stored as the ideal
        // answer.
        openDialog()->findChild<QPlainTextEdit *>(QStringLiteral("aiCommentField"))->setPlainText(QStringLiteral("   "));
        QTest::mouseClick(openDialog()->findChild<QPushButton *>(QStringLiteral("aiCommentSend")), Qt::LeftButton);
        // The thanks appear when the back end has answered, so the rating and the buttons are
        // checked after this.
        QTRY_COMPARE(m_screen->messages().constLast().thanksNote,
                     std::optional<QString>(QStringLiteral("Obrigado pelo seu comentário. O feedback foi registado.")));
        QCOMPARE(m_screen->messages().constLast().rating, std::optional<bool>(false));
        QVERIFY(lastBubbleButton(QStringLiteral("aiDislikeButton"))->property("filled").toBool());
        QVERIFY(!lastBubbleButton(QStringLiteral("aiLikeButton"))->property("filled").toBool());

        // Rated again: a like, sent as well.
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiLikeButton")), Qt::LeftButton);
        QTRY_COMPARE(m_screen->messages().constLast().thanksNote,
                     std::optional<QString>(QStringLiteral("Obrigado pela sua avaliação.")));
        QVERIFY(lastBubbleButton(QStringLiteral("aiLikeButton"))->property("filled").toBool());

        // Asking for the sample again gives the one already in use, with the ratings stored so
        // far.
        QSqlQuery stored(m_backend->useSampleBackend().database());
        // In order of insertion, the dislike comes first and the like second.
        QVERIFY(stored.exec(QStringLiteral("SELECT question, answer, ideal, liked, program, module FROM "
                                           "assistant_ratings ORDER BY rowid")));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("Mostra o SQL dos clientes"));
        QCOMPARE(stored.value(1).toString(), answer.reply->sqlUsed);
        QCOMPARE(stored.value(2).toString(), answer.reply->sqlUsed);
        QCOMPARE(stored.value(3).toInt(), 0);
        QCOMPARE(stored.value(4).toString(), QStringLiteral("velmo"));
        QCOMPARE(stored.value(5).toString(), QStringLiteral("Geral"));
        // The second rating is a row of its own and does not replace the first; the last check
        // shows that there are exactly two, so the cancelled dislike left none.
        QVERIFY(stored.next());
        QCOMPARE(stored.value(3).toInt(), 1);
        QVERIFY(!stored.next());
    }

    // A like whose reply was lost, given again: the same request id, one rating stored.
    void aRatingRetriedAfterALostReplyIsStoredOnce()
    {
        open();
        ask(QStringLiteral("Olá"));
        // The back end handles the request but its reply does not arrive, so the page cannot know
        // that the rating was stored.
        m_backend->loseNextReplies(1);
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiLikeButton")), Qt::LeftButton);
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION")).size(), 1);
        // The request has reached the back end by now, but the page has to learn of the failure
        // before the second click makes sense.
        QTRY_VERIFY(!SnackBar::currentText(m_screen).isEmpty());
        // The answer stays unmarked while the outcome is unknown, so the user can rate it again.
        QCOMPARE(m_screen->messages().constLast().rating, std::optional<bool>());

        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiLikeButton")), Qt::LeftButton);
        QTRY_COMPARE(m_screen->messages().constLast().rating, std::optional<bool>(true));
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION"));
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.at(0).comId.isEmpty());
        // The repeated id is what lets the back end recognise the second request as the same
        // rating, and so the count below is 1 and not 2.
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QSqlQuery stored(m_backend->useSampleBackend().database());
        QVERIFY(stored.exec(QStringLiteral("SELECT COUNT(*) FROM assistant_ratings")) && stored.next());
        QCOMPARE(stored.value(0).toInt(), 1);
    }

    // A like whose reply was lost, then the page closed or the program started anew (only the
    // outbox file left): the page opened next sends the rating again under its id, one rating is
    // stored, and nothing is kept once it is answered.
    void aLostRatingOutlivesThePage_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("page closed") << false;
        QTest::newRow("restart") << true;
    }
    void aLostRatingOutlivesThePage()
    {
        QFETCH(bool, restart);
        open();
        ask(QStringLiteral("Olá"));
        m_backend->loseNextReplies(1);
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiLikeButton")), Qt::LeftButton);
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION")).size(), 1);
        QTRY_VERIFY(!SnackBar::currentText(m_screen).isEmpty());
        // A pointer of its own to the first page, since open() puts the next one into m_screen.
        QPointer<AiScreen> closed(m_screen);
        m_navigator->popRoute(m_screen);
        // Waits until the page is really deleted, so that nothing but the outbox can carry the
        // rating over.
        QTRY_VERIFY(!closed);
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        open();
        // Nobody clicks here: the second request comes from opening the page.
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION")).size(), 2);
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION"));
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        // The same area, endpoint, company and user as the page uses; with another key this box
        // would be empty from the start and prove nothing.
        const WriteOutbox kept({QStringLiteral("assistant"), JqAiService::feedbackEndpoint().toString(), QStringLiteral("x"),
                                QStringLiteral("demo")});
        // Polled, because the entry is removed after the reply and the request is seen before
        // that.
        QTRY_VERIFY(kept.all().isEmpty());
        QSqlQuery stored(m_backend->useSampleBackend().database());
        QVERIFY(stored.exec(QStringLiteral("SELECT COUNT(*) FROM assistant_ratings")) && stored.next());
        QCOMPARE(stored.value(0).toInt(), 1);
    }

    // Writes of the office, the agenda and the board kept for the same back end and user are not
    // the assistant's: opening it sends none of them as a rating and leaves each kept.
    void openingTheAssistantLeavesOtherAreasWrites()
    {
        const QString endpoint = JqAiService::feedbackEndpoint().toString();
        QStringList comIds;
        for (const QString &area : {QStringLiteral("office"), QStringLiteral("agenda"), QStringLiteral("board")}) {
            const WriteOutbox box({area, endpoint, QStringLiteral("x"), QStringLiteral("demo")});
            // The ids end in -1, -2 and -3 as the list grows, so each area's write can be found
            // again by its own.
            const QString comId = QStringLiteral("1773230400000000-%1").arg(comIds.size() + 1);
            // The write must really be kept, or the check at the end would say nothing about the
            // assistant.
            QCOMPARE(box.keep({QStringLiteral("Document/FT A 1/new/") + comId, QStringLiteral("Document.Line.Create"),
                               comId, OutboxWrite::officeRequest(QStringLiteral("FT A 1"), Row{{QStringLiteral("Artigo"), area}}),
                               QStringLiteral(""), 0}),
                     WriteOutbox::Kept::kept);
            comIds.append(comId);
        }
        open();
        // A whole exchange gives the page time to send whatever it would send at its start.
        ask(QStringLiteral("Olá"));
        QCOMPARE(m_backend->requestsFor(QStringLiteral("IA.PUT_QUESTION")).size(), 0);
        int i = 0;
        for (const QString &area : {QStringLiteral("office"), QStringLiteral("agenda"), QStringLiteral("board")}) {
            const WriteOutbox box({area, endpoint, QStringLiteral("x"), QStringLiteral("demo")});
            // Looked up through a new box for each area, with the id it was kept under; the area
            // is named if the check fails.
            QVERIFY2(box.byComId(comIds.at(i++)).has_value(), qPrintable(area));
        }
    }

    // The back end refuses the rating. The page shows its own general message and not the text of
    // the fault, and the answer stays unrated, without a thanks note.
    void failedRatingIsShownAndNothingIsMarked()
    {
        open();
        ask(QStringLiteral("Olá"));
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("IA.PUT_QUESTION"),
                      [](const SoapRequest &) { return SoapReply::fault(QStringLiteral("Sem permissão"), 500); });
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiLikeButton")), Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(m_screen), QStringLiteral("Não foi possível guardar a avaliação da resposta."));
        QCOMPARE(m_screen->messages().constLast().rating, std::optional<bool>());
        QVERIFY(m_screen->bubbles().constLast()->findChild<QLabel *>(QStringLiteral("aiThanksNote"))->isHidden());
    }

    void frequentQuestions()
    {
        open();
        QComboBox *box = m_screen->selectors()->topQuestions();
        QCOMPARE(m_screen->topQuestions(), SampleAssistant::sampleQuestions());
        QVERIFY(box->isEnabled());
        // With nothing selected the list shows its placeholder.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), QStringLiteral("Perguntas anteriores"));
        const qsizetype before = assistantRequests().size();
        box->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it.
        Q_EMIT box->activated(1);
        QCOMPARE(m_screen->questionRow()->text(), SampleAssistant::sampleQuestions().at(1));
        // Choosing a question fills the field and sends nothing.
        QCOMPARE(assistantRequests().size(), before);
        // The first request is the one for the frequent questions, and it already names the
        // preselected model.
        QCOMPARE(fieldOf(assistantRequests().constFirst(), "modelo"), QStringLiteral("medio"));
    }

    // A failure of the frequent questions is told in the list itself, which is switched off, and
    // not in a snack bar as for a failed question.
    void failedFrequentQuestionsLabelAndDisableTheList()
    {
        m_script = [](const SoapRequest &request) -> std::optional<SoapReply> {
            if (promptOf(request) == u"command select_top_perguntas") {
                return SoapReply{500, "{}", "application/json"};
            }
            return std::nullopt;
        };
        open();
        QComboBox *box = m_screen->selectors()->topQuestions();
        QCOMPARE(m_screen->topQuestionError(),
                 std::optional<QString>(QStringLiteral("Não foi possível carregar as perguntas anteriores.")));
        QCOMPARE(box->placeholderText(), QStringLiteral("Não foi possível carregar as perguntas anteriores."));
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->count(), 0);
        QCOMPARE(SnackBar::currentText(m_screen), QString());
    }

    // The label shows the name as it was sent, while the save dialog is offered the name without
    // its folders. A file without a name gets a default for each.
    void fileAnswerIsSavedUnderASafeName_data()
    {
        QTest::addColumn<QJsonObject>("answer"); // empty: the sample's own file answer
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("the sample's file") << QJsonObject() << "vendas-mensais.csv" << "vendas-mensais.csv"
                                           << QByteArray("mes;loja;online\n");
        QTest::newRow("up a folder") << QJsonObject{{"resposta", "f"}, {"file_name", "../x.csv"}, {"file_bytes", "YSxi"}}
                                     << "../x.csv" << "x.csv" << QByteArray("a,b");
        QTest::newRow("no name") << QJsonObject{{"resposta", "f"}, {"file_bytes", "YSxi"}} << "Guardar ficheiro"
                                 << "resposta" << QByteArray("a,b");
    }
    void fileAnswerIsSavedUnderASafeName()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, label);
        QFETCH(QString, suggested);
        QFETCH(QByteArray, bytes);
        if (!answer.isEmpty()) {
            m_script = [answer](const SoapRequest &request) -> std::optional<SoapReply> {
                // Commands are left to the sample, so opening the page still works as usual.
                return promptOf(request).startsWith(u"command") ? std::nullopt
                                                                : std::optional<SoapReply>(jsonReply(answer));
            };
        }
        open();
        ask(QStringLiteral("Envia-me um ficheiro com as vendas"));
        QToolButton *file = lastBubbleButton(QStringLiteral("aiFileButton"));
        QVERIFY(file);
        QCOMPARE(file->text(), label);

        // Cancelled: nothing shown.
        QTest::mouseClick(file, Qt::LeftButton);
        // No path has been set for the fake file chooser yet, so this first dialog counts as
        // cancelled.
        QTRY_COMPARE(m_fakes.fileChooser->saveDialogs.size(), 1);
        QCOMPARE(m_fakes.fileChooser->saveDialogs.constFirst(),
                 (std::pair<QString, QString>(QStringLiteral("Guardar ficheiro da IA"), suggested)));
        QCOMPARE(SnackBar::currentText(m_screen), QString());

        m_fakes.fileChooser->nextSavePath = QStringLiteral("/home/ana/") + suggested;
        QTest::mouseClick(file, Qt::LeftButton);
        QTRY_COMPARE(m_fakes.fileChooser->saved.size(), 1);
        // A beginning is enough, since the table holds just the heading line of the sample's file.
        QVERIFY(m_fakes.fileChooser->saved.constFirst().second.startsWith(bytes));
        QTRY_COMPARE(SnackBar::currentText(m_screen), QStringLiteral("Ficheiro guardado: /home/ana/") + suggested);
    }

    // The text is decoded before the user is asked for a place, so a file that cannot be read
    // opens no save dialog.
    void badBase64IsAFailure()
    {
        m_script = [](const SoapRequest &request) -> std::optional<SoapReply> {
            return promptOf(request).startsWith(u"command")
                ? std::nullopt
                : std::optional<SoapReply>(jsonReply(
                      {{"resposta", "f"}, {"file_name", "x.csv"}, {"file_bytes", "não é base64!"}}));
        };
        open();
        ask(QStringLiteral("ficheiro"));
        QTest::mouseClick(lastBubbleButton(QStringLiteral("aiFileButton")), Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(m_screen), QStringLiteral("O ficheiro da resposta não pôde ser lido."));
        QVERIFY(m_fakes.fileChooser->saveDialogs.isEmpty());
    }

    void htmlAnswerLoadsNoLocalImage()
    {
        // The folder is deleted at the end of the test, so the picture exists while the answer is
        // shown and a missing file cannot be the reason for its absence.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("red.png"));
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        // The same picture is named in three ways: as a file URL, as a plain path and as a CSS
        // background.
        const QString html = QStringLiteral("<p>Imagem:</p><img src=\"%1\" width=\"40\" height=\"40\">"
                                            "<img src=\"%2\"><p style=\"background-image: url(%1)\">fim</p>")
                                 .arg(QUrl::fromLocalFile(path).toString(), path);
        m_script = [html](const SoapRequest &request) -> std::optional<SoapReply> {
            return promptOf(request).startsWith(u"command") ? std::nullopt
                                                            : std::optional<SoapReply>(jsonReply({{"resposta", html}}));
        };
        open();
        ask(QStringLiteral("imagem"));
        auto *view = m_screen->bubbles().constLast()->findChild<AiRichTextView *>();
        QVERIFY(view);
        // Waits for the view to have laid out its text; an image grabbed earlier would be empty
        // and pass without showing anything.
        QTRY_VERIFY(view->isVisible() && view->height() > 20);
        // Proves that the pictures were asked for and turned away, and not simply left out by the
        // view.
        QVERIFY(view->refusedResources() > 0);
        const QImage shown = view->grab().toImage();
        // The file is filled with one pure red, so a single pixel of that colour anywhere in the
        // view gives the picture away.
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                QVERIFY2(shown.pixelColor(x, y) != QColor(Qt::red), "the local image was drawn");
            }
        }
    }
};

QTEST_MAIN(TestAiScreen)
#include "tst_ai_screen.moc"
