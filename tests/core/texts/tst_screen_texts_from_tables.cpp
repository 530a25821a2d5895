// The translated screens (sign-in, point of sale, assistant) take every text they show from the
// text tables: a sentence or a caption written in their code shows one language whatever the
// user chose. This reads their sources and fails on a visible literal that is not a listed
// exception, so that a new one is caught where it is written.
#include "core/errors/failure_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// Folders below app/ whose screens follow the chosen language, with the services whose refusals
// reach them: the point of sale whole, its customer screens, the settings, the sign-in, the
// assistant, and the print preview with the print addresses whose refusals it shows. The
// office's own screens are Portuguese by decision and are not read here.
const QStringList screenTextFolders{QStringLiteral("pos"),    QStringLiteral("entities/pos"),
                                    QStringLiteral("settings"), QStringLiteral("signin"),
                                    QStringLiteral("assistant"), QStringLiteral("office/print")};

// What those folders hold that is not read in the user's language:
bool screenTextSkipped(const QString &relative)
{
    static const QStringList folders{
        QStringLiteral("pos/sale/images/"), // pictures
        // The printed fiscal document: Portuguese is its legal language; the second language
        // of a ticket comes from the printed labels' own table.
        QStringLiteral("pos/documents/receipt/"),
        QStringLiteral("pos/documents/paper/invoice_pdf_content.cpp"),
        QStringLiteral("pos/documents/printing/thermal_ticket_"),
    };
    static const QSet<QString> files{
        // The mail sender: its refusals are keys; what is left is the plug-in module's name
        // for the log and its talk with a mail server.
        QStringLiteral("pos/documents/email/smtp_mailer.cpp"),
        // The printed document's model, titles and labels, as above.
        QStringLiteral("pos/documents/pos_invoice_builder.cpp"),
        QStringLiteral("pos/documents/pos_invoice_labels.cpp"),
        QStringLiteral("pos/documents/paper/document_paper.cpp"),
    };
    return files.contains(relative)
           || std::any_of(folders.cbegin(), folders.cend(), [&](const QString &f) { return relative.startsWith(f); });
}

// Screen code that lives outside those folders: the window's root and theme, the sign-in's
// saved credentials and test country, the failure describer, the field rules whose refusals
// every editor shows, the PDF printer and save dialog of the desktop, and its mail client.
const QStringList screenTextFiles{QStringLiteral("kivo_app.cpp"), QStringLiteral("platform/ui/kivo_theme.cpp"),
                                  QStringLiteral("core/settings/login_credentials.cpp"),
                                  QStringLiteral("core/settings/resolve_test_country.cpp"),
                                  QStringLiteral("core/errors/failure_text.cpp"),
                                  QStringLiteral("pos/protocol/classic_workspace_failure_text.cpp"),
                                  QStringLiteral("platform/field_rules.cpp"),
                                  QStringLiteral("platform/plugins/linux/qt_pdf_pages.cpp"),
                                  QStringLiteral("platform/plugins/linux/desktop_printing.cpp"),
                                  QStringLiteral("platform/plugins/linux/curl_mail_transfer.cpp")};

// Texts that are the same in every language: names, codes and formats, never translated.
const QSet<QString> &sameInEveryLanguage()
{
    static const QSet<QString> texts{
        // Names of the product, its parts, fonts, suppliers and devices.
        QStringLiteral("Quenzor KIVO"), QStringLiteral("Quenzor Kivo"), QStringLiteral("Quenzor"), QStringLiteral("Ovrena"), QStringLiteral("Velmo"),
        QStringLiteral("Corvalis"), QStringLiteral("Arial"), QStringLiteral("Sans Serif"), QStringLiteral("Bluetooth"),
        QStringLiteral("IP"), QStringLiteral("58mm"), QStringLiteral("80mm"), QStringLiteral("OpenAI"),
        QStringLiteral("Google Speech"), QStringLiteral("QEV"), QStringLiteral("Kanban"), QStringLiteral("Maps"),
        QStringLiteral("Leroy Merlin"), QStringLiteral("Madeira e Madeira"),
        // A date format and an example address.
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
        // How a customer without a tax id may be written, recognised as that name.
        QStringLiteral("consumidor final"), QStringLiteral("consumidor final."),
        // Commands the assistant's service reads from the question box, never shown.
        QStringLiteral("command clear history"), QStringLiteral("command select_top_perguntas"),
        // The mail sent to a customer: written in the company's language, with its name.
        QStringLiteral("a empresa emissora"), QStringLiteral("Segue em anexo o documento "),
        QStringLiteral(" emitido por "),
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

// Lines whose texts never reach a user: comments, logs, and a caller's breach of a function's
// contract (ArgumentError), which no screen lets through.
bool screenLineIsExempt(const QString &line)
{
    static const QRegularExpression exempt(QStringLiteral("^\\s*//|q(Warning|Debug|Info|Critical)\\(|ArgumentError\\("));
    return exempt.match(line).hasMatch();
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
        QTest::newRow("a thrown refusal") << "        throw StateError(QStringLiteral(\"Mesa ocupada.\"));" << true;
        QTest::newRow("an error line") << "    setErrorText(QStringLiteral(\"Sem ligação.\"));" << true;
        QTest::newRow("a log") << "    qWarning() << QStringLiteral(\"Sem ligação ao servidor\");" << false;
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
            QString previous;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                ++number;
                // A call's text may start on the line after the call.
                const bool exempt = screenLineIsExempt(line) || screenLineIsExempt(previous.trimmed().endsWith(u'(') ? previous : QString());
                previous = line;
                if (exempt) {
                    continue;
                }
                for (auto match = screenLiteral().globalMatch(line); match.hasNext();) {
                    const QRegularExpressionMatch found = match.next();
                    const QString text = found.captured(1);
                    // Words of the wire never reach a user: the failure describer shows the
                    // general server error in their place.
                    if (!screenTextIsShown(line, found.capturedStart(), text) || sameInEveryLanguage().contains(text)
                        || FailureText::technical(text)) {
                        continue;
                    }
                    problems.append(QStringLiteral("%1:%2: \"%3\"").arg(relative).arg(number).arg(text));
                }
            }
        }
        QVERIFY(files > 100);
        for (const QString &problem : std::as_const(problems)) {
            qInfo().noquote() << problem; // the failure's own message is cut short
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("texts written in screen code; put them in the tables:\n")
                                                + problems.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenTextsFromTables)
#include "tst_screen_texts_from_tables.moc"
