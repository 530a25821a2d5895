// The translated screens (sign-in, point of sale, assistant) take every text they show from the
// text tables: a sentence or a caption written in their code shows one language whatever the
// user chose. This reads their sources and fails on a visible literal that is not a listed
// exception, so that a new one is caught where it is written.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// Folders of the screens that follow the chosen language, below app/.
const QStringList screenTextFolders{
    QStringLiteral("pos/sale"),    QStringLiteral("pos/history"),           QStringLiteral("pos/reports"),
    QStringLiteral("pos/host"),    QStringLiteral("pos/controls"),          QStringLiteral("pos/documents/preview"),
    QStringLiteral("pos/documents/email"), QStringLiteral("entities/pos"),  QStringLiteral("settings"),
    QStringLiteral("signin"),      QStringLiteral("assistant")};

// What those folders hold besides screens: clients, stores and services whose texts reach the
// user through their callers.
bool screenTextSkipped(const QString &relative)
{
    static const QStringList folders{QStringLiteral("assistant/client/"), QStringLiteral("pos/sale/images/")};
    static const QSet<QString> files{
        QStringLiteral("pos/host/pos_access_policy.cpp"),
        QStringLiteral("settings/configuration_pin_service.cpp"),
        QStringLiteral("settings/pos_tts_service.cpp"),
        QStringLiteral("pos/documents/email/email_candidate_collector.cpp"),
        QStringLiteral("pos/documents/email/pos_document_email_payload.cpp"),
        QStringLiteral("pos/documents/email/pos_email_addresses.cpp"),
        QStringLiteral("pos/documents/email/pos_email_delivery_service.cpp"),
        QStringLiteral("pos/documents/email/pos_email_suggestion_service.cpp"),
        QStringLiteral("pos/documents/email/smtp_mailer.cpp"),
    };
    return files.contains(relative)
           || std::any_of(folders.cbegin(), folders.cend(), [&](const QString &f) { return relative.startsWith(f); });
}

// Screen code that lives outside those folders: the window's root and theme, the sign-in's
// saved credentials and test country, and the point of sale's failure describer.
const QStringList screenTextFiles{QStringLiteral("kivo_app.cpp"), QStringLiteral("platform/ui/kivo_theme.cpp"),
                                  QStringLiteral("core/settings/login_credentials.cpp"),
                                  QStringLiteral("core/settings/resolve_test_country.cpp"),
                                  QStringLiteral("pos/protocol/classic_workspace_failure_text.cpp")};

// Texts that are the same in every language: names, codes and formats, never translated.
const QSet<QString> &sameInEveryLanguage()
{
    static const QSet<QString> texts{
        QStringLiteral("Quenzor KIVO"), QStringLiteral("Quenzor"), QStringLiteral("Ovrena"), QStringLiteral("Velmo"),
        QStringLiteral("Corvalis"), QStringLiteral("Arial"), QStringLiteral("Sans Serif"), QStringLiteral("Bluetooth"),
        QStringLiteral("IP"), QStringLiteral("58mm"), QStringLiteral("80mm"), QStringLiteral("OpenAI"),
        QStringLiteral("Google Speech"), QStringLiteral("QEV"), QStringLiteral("Kanban"), QStringLiteral("Maps"),
        QStringLiteral("Leroy Merlin"), QStringLiteral("Madeira e Madeira"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("cliente@exemplo.pt"),
        // The legal mark of the fiscal documents; the codes FS, FT, FR, NC stay as the tax
        // authority names them.
        QStringLiteral("ATCUD"),
        // Command names the sale screen's fields send to the workspace, never shown.
        QStringLiteral("Inserir referência"), QStringLiteral("Ler código de barras"),
        // Words looked for in a back end's reply, never shown.
        QStringLiteral("too many arguments"),
        // The name the tax authority gives a sale without a customer's tax id: it is written to
        // the ticket and printed on the fiscal document as it is.
        QStringLiteral("Consumidor final"),
        // The mark of a confirmed VAT number in a customer's notes, found again by it later.
        QStringLiteral("IVA intracomunitário (VIES):"),
    };
    return texts;
}

// A literal the code writes: QStringLiteral("…"), QLatin1String("…"), QString::fromUtf8("…").
const QRegularExpression &screenLiteral()
{
    static const QRegularExpression literal(
        QStringLiteral("(?:QStringLiteral|QLatin1String|QString::fromUtf8)\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)"));
    return literal;
}

// Whether `text`, found at `column` of `line`, is something a user reads.
bool screenTextIsShown(const QString &line, qsizetype column, const QString &text)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression code(QStringLiteral("[{};#<>=\\\\]|:/"));
    static const QRegularExpression words(QStringLiteral("\\p{L}+ \\p{L}+"));
    // A text given straight to a caption, a button or an action; or set as the one value of a
    // text, a hint or a message (a setter that takes a key first is a record's, not the screen's).
    static const QRegularExpression made(QStringLiteral("(QLabel|QPushButton|QToolButton|QCheckBox|QAction)\\s*\\(\\s*$"));
    static const QRegularExpression set(QStringLiteral(
        "(setText|setLabel|setToolTip|setPlaceholderText|setWindowTitle|setShownText|setTitle|showSnack|addItem)\\s*\\(\\s*$"));
    static const QRegularExpression closing(QStringLiteral("^\\s*\\)"));
    if (!text.contains(letter) || text.contains(code)) {
        return false;
    }
    const QString before = line.left(column);
    const QString after = line.mid(column).section(QLatin1Char(')'), 1);
    return text.contains(words) || made.match(before).hasMatch()
           || (set.match(before).hasMatch() && closing.match(after).hasMatch());
}

// Lines whose texts reach the user through a table of their own (errors through their
// describer, the sign-in error line localised when shown, a service's message matched to its
// key), or never reach them (logs).
bool screenLineIsExempt(const QString &line)
{
    static const QRegularExpression exempt(
        QStringLiteral("^\\s*//|q(Warning|Debug|Info|Critical)\\(|throw |QuenzorException\\(|localize\\(|setErrorText\\(|PosException\\("));
    static const QRegularExpression textToKey(
        QStringLiteral("\\{\\s*QStringLiteral\\(\"[^\"]*\"\\),\\s*QStringLiteral\\(\"[a-z]+[A-Z][A-Za-z0-9]*\"\\)\\s*\\}"));
    return exempt.match(line).hasMatch() || textToKey.match(line).hasMatch();
}

QString appFolder()
{
    const QString found = QFINDTESTDATA("../app/pos");
    return found.isEmpty() ? QString() : QDir(found).absoluteFilePath(QStringLiteral(".."));
}

} // namespace

class TestScreenTextsFromTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRuleSeesWhatAUserReads_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a sentence") << "    m_message = QStringLiteral(\"Escolha primeiro uma comanda.\");" << true;
        QTest::newRow("one word straight into a caption") << "    button->setText(QStringLiteral(\"Fechar\"));" << true;
        QTest::newRow("a field name") << "    row.value(QStringLiteral(\"Descricao\"));" << false;
        QTest::newRow("an object name") << "    setObjectName(QStringLiteral(\"loginScreen\"));" << false;
        QTest::newRow("a style sheet") << "    apply(QStringLiteral(\"#card { border: 1px solid; }\"));" << false;
        QTest::newRow("a resource") << "    QPixmap(QStringLiteral(\":/assets/classic/a b.png\"));" << false;
        QTest::newRow("a table key") << "    texts.ui(QStringLiteral(\"chooseCommandFirst\"));" << false;
        QTest::newRow("a service's message matched to its key")
            << "        {QStringLiteral(\"O serviço IA devolveu uma resposta vazia.\"), QStringLiteral(\"aiEmptyReply\")}," << false;
    }
    void theRuleSeesWhatAUserReads()
    {
        QFETCH(QString, line);
        QFETCH(bool, shown);
        bool found = false;
        for (auto it = screenLiteral().globalMatch(line); !screenLineIsExempt(line) && it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            found = found || screenTextIsShown(line, match.capturedStart(), match.captured(1));
        }
        QCOMPARE(found, shown);
    }

    void noScreenWritesATextOfItsOwn()
    {
        const QString app = appFolder();
        QVERIFY2(!app.isEmpty(), "the application sources are not beside the tests");
        QStringList paths;
        for (const QString &folder : screenTextFolders) {
            QDirIterator it(app + u'/' + folder, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!screenTextSkipped(QDir(app).relativeFilePath(path))) {
                    paths.append(path);
                }
            }
        }
        for (const QString &file : screenTextFiles) {
            paths.append(app + u'/' + file);
        }
        QStringList problems;
        int files = 0;
        for (const QString &path : std::as_const(paths)) {
            const QString relative = QDir(app).relativeFilePath(path);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
            ++files;
            int number = 0;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                ++number;
                if (screenLineIsExempt(line)) {
                    continue;
                }
                for (auto match = screenLiteral().globalMatch(line); match.hasNext();) {
                    const QRegularExpressionMatch found = match.next();
                    const QString text = found.captured(1);
                    if (!screenTextIsShown(line, found.capturedStart(), text) || sameInEveryLanguage().contains(text)) {
                        continue;
                    }
                    problems.append(QStringLiteral("%1:%2: \"%3\"").arg(relative).arg(number).arg(text));
                }
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("texts written in screen code; put them in the tables:\n")
                                                + problems.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenTextsFromTables)
#include "tst_screen_texts_from_tables.moc"
