// One bubble's record and the selector tables, without widgets.
#include "assistant/ai_message.h"
#include "assistant/ai_screen_choices.h"

#include <QTest>


namespace {
// A reply with nothing but its text set; the other fields keep their defaults, so a test adds just
// what it needs.
JqAiResponse answerText(const QString &text)
{
    JqAiResponse reply;
    reply.answer = text;
    return reply;
}

// Keeps the order of the choices, so a comparison of the codes also checks the order in which they
// are offered.
QStringList codesOf(const QList<AiScreenChoices::Choice> &choices)
{
    QStringList codes;
    for (const AiScreenChoices::Choice &choice : choices) {
        codes.append(choice.code);
    }
    return codes;
}
} // namespace

// Each function ending in _data fills the table for the test of the same name, which Qt Test then
// runs once for each row.
class TestAiMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parts_data()
    {
        QTest::addColumn<QString>("kind"); // answer, question or greeting
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sources");
        QTest::addColumn<bool>("html");
        const QString text = QStringLiteral("Vendas subiram.\n\nFontes e relevância: vendas (alta).");
        // In each row the body and the sources put together give the text back: the cut falls
        // right before the heading and drops nothing, not even the blank lines.
        QTest::newRow("heading with the accent") << "answer" << text << QStringLiteral("Vendas subiram.\n\n")
                                                 << QStringLiteral("Fontes e relevância: vendas (alta).") << false;
        // The heading is recognised whatever its case, accents and inner spaces, but it is handed
        // on exactly as it was written.
        QTest::newRow("without the accent, spaces before the colon")
            << "answer" << QStringLiteral("A. fonte  E   relevancia  : x") << QStringLiteral("A. ")
            << QStringLiteral("fonte  E   relevancia  : x") << false;
        // The first heading decides, so the later "Fontes:" stays inside the sources instead of
        // starting a second cut.
        QTest::newRow("first heading of several, inside a line")
            << "answer" << QStringLiteral("Total 10 REFERÊNCIAS: a. Fontes: b") << QStringLiteral("Total 10 ")
            << QStringLiteral("REFERÊNCIAS: a. Fontes: b") << false;
        QTest::newRow("referencia without the accent") << "answer" << QStringLiteral("x referencia:y")
                                                       << QStringLiteral("x ") << QStringLiteral("referencia:y") << false;
        QTest::newRow("a word without its colon") << "answer" << QStringLiteral("As fontes dizem 3.")
                                                  << QStringLiteral("As fontes dizem 3.") << QString() << false;
        QTest::newRow("HTML is never cut") << "answer" << QStringLiteral("<p>Total</p>Fontes: a")
                                           << QStringLiteral("<p>Total</p>Fontes: a") << QString() << true;
        // The text holds both a less-than and a greater-than sign, yet it must count as plain
        // text, or its sources would stay in the body.
        QTest::newRow("a less-than is no tag") << "answer" << QStringLiteral("3 < 4 e 5 > 2. Fonte: t")
                                               << QStringLiteral("3 < 4 e 5 > 2. ") << QStringLiteral("Fonte: t") << false;
        QTest::newRow("a question is shown whole") << "question" << QStringLiteral("Quais as fontes: todas?")
                                                   << QStringLiteral("Quais as fontes: todas?") << QString() << false;
        QTest::newRow("the greeting is shown whole") << "greeting" << QStringLiteral("Olá. Fontes: nenhuma")
                                                     << QStringLiteral("Olá. Fontes: nenhuma") << QString() << false;
    }
    // The kind picks the function that makes the message. Whatever is neither "answer" nor
    // "question" is built as a greeting, so a misspelt kind in the table would go unnoticed here.
    void parts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const AiMessage message = kind == u"answer" ? AiMessage::answer(QStringLiteral("q"), answerText(text), QString())
            : kind == u"question"                  ? AiMessage::question(text)
                                                   : AiMessage::greeting(text);
        const AiMessageParts parts = message.parts();
        QTEST(parts.body, "body");
        QTEST(parts.sources, "sources");
        QTEST(parts.html, "html");
    }

    // The third argument of answer() takes the place of an empty reply. The result still counts as
    // an answer and keeps the question it belongs to.
    void emptyAnswerTakesTheStandInText()
    {
        const AiMessage message = AiMessage::answer(QStringLiteral("Vendas?"), answerText(QString()),
                                                    QStringLiteral("Resposta não disponível"));
        QCOMPARE(message.bubbleText, QStringLiteral("Resposta não disponível"));
        QCOMPARE(message.askedQuestion, QStringLiteral("Vendas?"));
        QVERIFY(message.isAnswer() && !message.fromUser);
    }

    // The optional tells a reply without a name from one with an empty name. The safe name falls
    // back to "resposta" for both, but the label differs: an empty name gives an empty label, no
    // name gives the default text.
    void fileNames_data()
    {
        QTest::addColumn<std::optional<QString>>("suggested");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << std::optional<QString>(QStringLiteral("vendas.csv")) << "vendas.csv" << "vendas.csv";
        QTest::newRow("up a folder") << std::optional<QString>(QStringLiteral("../x.csv")) << "x.csv" << "../x.csv";
        QTest::newRow("absolute") << std::optional<QString>(QStringLiteral("/etc/passwd")) << "passwd" << "/etc/passwd";
        // Backslashes separate folders as well, whatever the platform the test runs on.
        QTest::newRow("Windows folders") << std::optional<QString>(QStringLiteral("..\\..\\y.txt")) << "y.txt"
                                         << "..\\..\\y.txt";
        QTest::newRow("dot dot") << std::optional<QString>(QStringLiteral("..")) << "resposta" << "..";
        QTest::newRow("folder only") << std::optional<QString>(QStringLiteral("a/b/")) << "resposta" << "a/b/";
        QTest::newRow("control characters") << std::optional<QString>(QStringLiteral("a\nb\t.csv")) << "ab.csv"
                                            << "a\nb\t.csv";
        QTest::newRow("empty: empty label") << std::optional<QString>(QString()) << "resposta" << "";
        QTest::newRow("none") << std::optional<QString>() << "resposta" << "Guardar ficheiro";
    }
    void fileNames()
    {
        QFETCH(std::optional<QString>, suggested);
        JqAiResponse reply = answerText(QStringLiteral("f"));
        reply.attachmentName = suggested;
        reply.attachmentBase64 = QStringLiteral("eA==");
        const AiMessage message = AiMessage::answer(QString(), reply, QString());
        QTEST(AiMessage::safeFileName(suggested), "safe");
        QTEST(message.fileLabel(QStringLiteral("Guardar ficheiro")), "label");
        // This holds for the row without a name too: a file does not need a name to be offered.
        QVERIFY(message.hasFile());
    }

    // An empty optional stands for text that could not be decoded. Line breaks are allowed inside
    // the text, other foreign characters are not.
    void decodeFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::newRow("padded") << QStringLiteral("bWVzO2xvamEK") << std::optional<QByteArray>("mes;loja\n");
        QTest::newRow("line breaks") << QStringLiteral("bWVz\r\nO2xv\namEK") << std::optional<QByteArray>("mes;loja\n");
        // Without the star this is the text of the first row, so a decoder that skips unknown
        // characters would return a good file here instead of failing.
        QTest::newRow("a stray character") << QStringLiteral("bWVz*O2xvamEK") << std::optional<QByteArray>();
        QTest::newRow("URL alphabet") << QStringLiteral("-_8=") << std::optional<QByteArray>();
        // The euro sign does not fit in one Latin-1 byte; the conversion must report it rather
        // than lose it and decode the rest.
        QTest::newRow("not Latin-1") << QStringLiteral("bWVzO2€xvamEK") << std::optional<QByteArray>();
        // Empty text is a failure and not a file of zero bytes.
        QTest::newRow("empty") << QString() << std::optional<QByteArray>();
    }
    void decodeFile()
    {
        QFETCH(QString, text);
        QTEST(AiMessage::decodeFile(text), "bytes");
    }

    // Level "0" gets all 21 topics and is the one level that may choose. Levels "1" and "2" have
    // their own lists, and an unknown or empty level falls back to "Geral" alone.
    void topicsByAccessLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("mayChoose");
        QTest::newRow("0") << "0"
                           << QStringList{"Administrador", "Administrativo", "Geral", "Clientes", "ERP", "BMP", "T",
                                          "CRM", "BI", "Kanban", "Projectos", "Reparacoes", "EDI", "LM", "MM", "WC",
                                          "C", "K", "D", "R", "O"}
                           << true;
        QTest::newRow("1") << "1" << QStringList{"Administrador", "Administrativo", "Geral", "Clientes"} << false;
        QTest::newRow("2") << "2" << QStringList{"Administrativo", "Clientes", "Geral"} << false;
        QTest::newRow("other") << "3" << QStringList{"Geral"} << false;
        QTest::newRow("empty") << "" << QStringList{"Geral"} << false;
    }
    void topicsByAccessLevel()
    {
        QFETCH(QString, level);
        QTEST(codesOf(AiScreenChoices::topicsFor(level)), "codes");
        QTEST(AiScreenChoices::mayChooseProgramAndTopic(level), "mayChoose");
    }
};

QTEST_MAIN(TestAiMessage)
#include "tst_ai_message.moc"
