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
// assistant, the print preview with the print addresses whose refusals it shows, the shared
// controls the sale screen opens and the service client every screen talks through. Sources
// and headers alike. The office's own screens are Portuguese by decision and are not read here.
const QStringList screenTextFolders{QStringLiteral("pos"),        QStringLiteral("entities/pos"),
                                    QStringLiteral("settings"),   QStringLiteral("signin"),
                                    QStringLiteral("assistant"),  QStringLiteral("office/print"),
                                    QStringLiteral("controls"),   QStringLiteral("core/client")};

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
        // The back end's names of the second languages of a document; the settings show the
        // language names of the text tables.
        QStringLiteral("pos/documents/pos_document_language.cpp"),
        // The voice sample, one sentence in each language the assistant speaks.
        QStringLiteral("settings/config_voice_catalog.cpp"),
    };
    // A header goes with its source.
    const QString source = relative.endsWith(u".h") ? relative.chopped(2) + QStringLiteral(".cpp") : relative;
    return files.contains(source)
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
        QStringLiteral("too many arguments"), QStringLiteral("session expired"), QStringLiteral("sessao expirada"),
        QStringLiteral("sessao terminada"), QStringLiteral("sessao invalida"), QStringLiteral("session invalid"),
        QStringLiteral("not ok"),
        // The sale screen's "Others" choices, answered by what they are called; each shows its key.
        QStringLiteral("Atualizar talão"), QStringLiteral("Renovar imagens"),
        // A reader's refusal of a reply, which the describer shows as the general server error.
        QStringLiteral("Reply fields keep more text than the reply holds"),
        // The preview's own failure, which it catches and words itself.
        QStringLiteral("the PDF is past its size limit"),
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
        QStringLiteral(" emitido por "), QStringLiteral(".\n\nEste envio é efetuado por conta da empresa emissora.\n\n"),
    };
    return texts;
}

// Sentences of the office that the shared controls and the service client write: the office is
// Portuguese by decision, and the point of sale's describer puts its own text in their place
// (a code other than the service's refusal shows the general server error). A new sentence in
// these files is still caught.
const QSet<QString> &officeSentences()
{
    static const QSet<QString> texts{
        QStringLiteral("O serviço não respondeu ao pedido. Tente novamente."),
        QStringLiteral("Digite pelo menos %1 caracteres."),
        QStringLiteral("Morada da entidade"),
        QStringLiteral("Preencha a morada da entidade para apresentar o mapa."),
        QStringLiteral("Escolher valor"),
        QStringLiteral("Sem descrição"),
        QStringLiteral("Não foi possível abrir o navegador para a impressão."),
        QStringLiteral("Este módulo ainda não está disponível nesta versão."),
        QStringLiteral("Filtrar lista"), QStringLiteral("Pesquisar"), QStringLiteral("Sem resultados."),
        QStringLiteral("Voltar"), QStringLiteral("Cancelar"),
        QStringLiteral("Pedido Quenzor inválido."),
        QStringLiteral("Pedido KIVO inválido."),
        QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
        QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. "),
        QStringLiteral("Gravar de novo não o grava duas vezes."),
        QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente."),
        QStringLiteral("Não foi possível entrar. Verifique os dados de acesso."),
        QStringLiteral("Acesso inválido ou sem sessão. Verifique o utilizador e a palavra-passe."),
        QStringLiteral("Sem sessão para a empresa de teste "),
        QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar."),
        QStringLiteral("O servidor não confirmou a mudança de empresa. Volte a entrar."),
        QStringLiteral("Escolha a entidade antes de alterar."),
        QStringLiteral("Indique o nome da entidade."),
        QStringLiteral("O servidor não aceitou o pedido. Verifique o acesso."),
        QStringLiteral("Este pedido é grande demais para ficar guardado: se não ficou gravado, terá de o "),
        QStringLiteral("Não foi possível guardar este pedido no computador: se não ficou gravado, terá de o "),
        QStringLiteral("fazer de novo."),
        QStringLiteral("O pedido é grande demais para o servidor: não foi gravado."),
        QStringLiteral("O servidor recusou o pedido: não foi gravado. "),
        QStringLiteral("Verifique os dados e tente de novo."),
        QStringLiteral("O registo das gravações por confirmar deste computador estava danificado: foi posto de parte "),
        QStringLiteral("e começou-se um novo. Gravações que estivessem por confirmar não são oferecidas de novo: "),
        QStringLiteral("consulte os registos antes de as repetir."),
        QStringLiteral("Este pedido leva uma senha ou um PIN, que não ficam guardados no computador: se não "),
        QStringLiteral("ficou gravado, terá de o fazer de novo."),
        QStringLiteral("A gravação que tinha ficado sem resposta do servidor ficou feita, uma só vez: o registo "),
        QStringLiteral("mostra-a como está agora."),
        QStringLiteral("A gravação que tinha ficado sem resposta do servidor não ficou feita: pode enviá-la de "),
        QStringLiteral("novo, tal como foi pedida, sem a repetir."),
        QStringLiteral("Não é possível saber se a gravação que ficou sem resposta do servidor ficou feita: fica "),
        QStringLiteral("guardada neste computador. Consulte o registo antes de a repetir."),
    };
    return texts;
}

// A literal the code writes, in every form: QStringLiteral("…"), QLatin1String("…"),
// QString::fromUtf8("…"), QString(u"…"), tr("…"), or a plain "…" (the project converts
// plain literals to QString). The first group names the wrapper, empty for a plain one.
const QRegularExpression &screenLiteral()
{
    static const QRegularExpression literal(QStringLiteral(
        "(?:\\b(QStringLiteral|QLatin1String|QLatin1StringView|QString::fromUtf8|QStringView|QString|tr|translate)"
        "\\(\\s*(?:[^\"()]*,\\s*)?)?(?:\\b(?:u8|u|L))?\"((?:[^\"\\\\]|\\\\.)*)\""));
    return literal;
}

// The characters a literal's source spells with escapes (\" \n \x41 \101 \u00e9 …), so that a
// sentence quoting a value reads as the sentence and a backslash left over marks a pattern or a path.
QString screenUnescaped(const QString &source)
{
    QString out;
    out.reserve(source.size());
    const auto hexRun = [&](qsizetype from, qsizetype most) {
        qsizetype end = from;
        while (end < source.size() && end - from < most && QStringLiteral("0123456789abcdefABCDEF").contains(source.at(end))) {
            ++end;
        }
        return end;
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c != u'\\' || i + 1 == source.size()) {
            out.append(c);
            continue;
        }
        const QChar e = source.at(++i);
        switch (e.unicode()) {
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case 'a': out.append(QChar(7)); break;
        case 'b': out.append(QChar(8)); break;
        case 'f': out.append(QChar(12)); break;
        case 'v': out.append(QChar(11)); break;
        case 'x':
        case 'u':
        case 'U': {
            const qsizetype end = hexRun(i + 1, e == u'x' ? source.size() : e == u'u' ? 4 : 8);
            const uint code = source.mid(i + 1, end - i - 1).toUInt(nullptr, 16);
            out.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
            i = end - 1;
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                qsizetype end = i;
                while (end < source.size() && end - i < 3 && source.at(end) >= u'0' && source.at(end) <= u'7') {
                    ++end;
                }
                out.append(QChar(source.mid(i, end - i).toUShort(nullptr, 8)));
                i = end - 1;
            } else {
                out.append(e); // \" \' \\ \?
            }
        }
    }
    return out;
}

// A raw literal R"d(…)d" on `line`, written as the plain literal it equals, so that one scan reads
// both; `closing` carries the end ")d\"" of one that goes on past the line, empty when none is open.
QString screenRawAsPlain(const QString &line, QString &closing)
{
    static const QRegularExpression raw(QStringLiteral("(?<![\\w])(?:u8|u|U|L)?R\"([^(\\s\"]{0,16})\\("));
    const auto plain = [](const QString &body) {
        QString escaped = body;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return u'"' + escaped + u'"';
    };
    QString out;
    qsizetype from = 0;
    while (true) {
        qsizetype bodyStart = from;
        if (closing.isEmpty()) {
            const QRegularExpressionMatch m = raw.match(line, from);
            if (!m.hasMatch()) {
                return out + line.mid(from);
            }
            out += line.mid(from, m.capturedStart() - from);
            closing = u')' + m.captured(1) + u'"';
            bodyStart = m.capturedEnd();
        }
        const qsizetype end = line.indexOf(closing, bodyStart);
        if (end < 0) {
            return out + plain(line.mid(bodyStart));
        }
        out += plain(line.mid(bodyStart, end - bodyStart));
        from = end + closing.size();
        closing.clear();
    }
}

// `line` without its trailing "// …" comment (one inside a literal stays).
QString screenCodeOf(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == u'\\') {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            return line.left(i);
        }
    }
    return line;
}

// Whether the literal `match` found in `line` is something a user reads.
bool screenTextIsShown(const QString &line, const QRegularExpressionMatch &match)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression code(QStringLiteral("[{};#<>=|\\\\]|:/"));
    // A database statement.
    static const QRegularExpression sql(QStringLiteral("\\b(?:SELECT|INSERT INTO|DELETE FROM|CREATE TABLE|ORDER BY|NOT NULL|PRAGMA)\\b"));
    static const QRegularExpression words(QStringLiteral("\\p{L}+ \\p{L}+"));
    // A text given straight to a caption, a button or an action; or set as the one value of a
    // text, a hint or a message (a setter that takes a key first is a record's, not the screen's).
    static const QRegularExpression made(QStringLiteral("(QLabel|QPushButton|QToolButton|QCheckBox|QAction)\\s*\\(\\s*$"));
    static const QRegularExpression set(QStringLiteral(
        "(setText|setLabel|setToolTip|setPlaceholderText|setWindowTitle|setShownText|setTitle|showSnack|addItem)\\s*\\(\\s*$"));
    static const QRegularExpression closing(QStringLiteral("^\\s*\\)"));
    // A value compared with a literal is a command or a reply's word, never shown.
    static const QRegularExpression compared(QStringLiteral("[=!]=\\s*(?:u|QStringLiteral\\(|QLatin1String\\()?\\s*$"));
    const QString text = screenUnescaped(match.captured(2));
    if (!text.contains(letter) || text.contains(code) || text.contains(sql)) {
        return false;
    }
    const QString before = line.left(match.capturedStart());
    if (compared.match(before).hasMatch()) {
        return false;
    }
    // A caption drawn on a widget or on paper.
    if (before.contains(QStringLiteral("drawText("))) {
        return true;
    }
    // What follows the literal, past its wrapper's own parenthesis.
    QString after = line.mid(match.capturedEnd());
    if (!match.captured(1).isEmpty()) {
        after = after.section(QLatin1Char(')'), 1);
    }
    return text.contains(words) || made.match(before).hasMatch()
           || (set.match(before).hasMatch() && closing.match(after).hasMatch());
}

// Lines whose texts never reach a user: comments, logs, a caller's breach of a function's
// contract (ArgumentError), which no screen lets through, and the what() of an exception whose
// user text is its own.
bool screenLineIsExempt(const QString &line)
{
    static const QRegularExpression exempt(QStringLiteral(
        "^\\s*(?://|/?\\*|#\\s*include)|q(Warning|Debug|Info|Critical|Fatal)\\(|ArgumentError\\(|static_assert\\("
        "|Q_ASSERT_X\\(|std::(?:runtime_error|logic_error)\\(|XmlParseError\\("));
    return exempt.match(line).hasMatch();
}

QString appFolder()
{
    const QString found = QFINDTESTDATA("../app/pos");
    return found.isEmpty() ? QString() : QDir(found).absoluteFilePath(QStringLiteral(".."));
}


// The shown literals of a source's `lines`, as "line: text"; a call's text may start on the
// line after the call, and an exempt statement goes on until its semicolon.
QStringList screenTextsOf(const QStringList &lines)
{
    // A character literal holding a quote would open a string to the scan.
    static const QRegularExpression quoteChar(QStringLiteral("'\\\\?\"'"));
    QStringList found;
    QString previous;
    QString rawOpen;
    bool carried = false;
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString code = screenRawAsPlain(lines.at(number), rawOpen);
        code.replace(quoteChar, QStringLiteral("' '"));
        code = screenCodeOf(code);
        const bool comment = QRegularExpression(QStringLiteral("^\\s*(?://|/?\\*|#)")).match(code).hasMatch();
        const bool exempt = carried || screenLineIsExempt(code)
                            || (previous.trimmed().endsWith(u'(') && screenLineIsExempt(previous));
        const QString trimmed = code.trimmed();
        carried = exempt && !comment && !trimmed.isEmpty() && !trimmed.endsWith(u';') && !trimmed.endsWith(u'{')
                  && !trimmed.endsWith(u'}');
        // The call a text is handed to may stand on the line before.
        const QString prefix =
            previous.trimmed().endsWith(u'(') || previous.trimmed().endsWith(u',') ? previous.trimmed() + u' ' : QString();
        previous = code;
        if (exempt) {
            continue;
        }
        const QString context = prefix + code;
        for (auto it = screenLiteral().globalMatch(context); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart() < prefix.size()) {
                continue;
            }
            const QString text = screenUnescaped(match.captured(2));
            // Words of the wire never reach a user: the failure describer shows the general
            // server error in their place.
            if (!screenTextIsShown(context, match) || sameInEveryLanguage().contains(text) || officeSentences().contains(text)
                || FailureText::technical(text)) {
                continue;
            }
            found.append(QStringLiteral("%1: \"%2\"").arg(number + 1).arg(text));
        }
    }
    return found;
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
        QTest::newRow("a plain literal") << "    throw StateError(\"Mesa ocupada por outro empregado.\");" << true;
        QTest::newRow("tr()") << "    SnackBar::show(this, QObject::tr(\"Mesa ocupada por outro empregado.\"));" << true;
        QTest::newRow("QString(u\"…\")") << "    throw StateError(QString(u\"Mesa ocupada por outro empregado.\"));" << true;
        QTest::newRow("a drawn caption") << "    painter.drawText(rect, 0, QStringLiteral(\"Morada\"));" << true;
        QTest::newRow("a drawn caption on the call's next line")
            << "    painter->drawText(rect, Qt::AlignLeft,\n                      QStringLiteral(\"Morada \") + code);" << true;
        QTest::newRow("the second piece of a sentence")
            << "    throw StateError(QStringLiteral(\"Impressora: \"\n                     \"a ligação falhou.\"));" << true;
        QTest::newRow("a command compared") << "    if (*chosen == u\"Atualizar talão\") {" << false;
        QTest::newRow("the log text of an exception with its own user text")
            << "    : std::runtime_error(\"Fecho pendente de confirmação. \"\n                         \"Consulte o histórico.\")"
            << false;
        // A sentence that quotes a value, in every form a literal takes.
        QTest::newRow("escaped quotes, QStringLiteral")
            << "    throw StateError(QStringLiteral(\"O perfil \\\"%1\\\" não existe.\").arg(name));" << true;
        QTest::newRow("escaped quotes, plain") << "    throw StateError(\"O perfil \\\"%1\\\" não existe.\");" << true;
        QTest::newRow("escaped quotes, QString(u…)")
            << "    throw StateError(QString(u\"O perfil \\\"%1\\\" não existe.\"));" << true;
        QTest::newRow("escaped quotes, tr()") << "    label->setText(tr(\"O perfil \\\"%1\\\" não existe.\"));" << true;
        QTest::newRow("escaped quotes, u…_s") << "    m_text = u\"O perfil \\\"%1\\\" não existe.\"_s;" << true;
        QTest::newRow("escaped quotes, drawn") << "    p.drawText(r, 0, QStringLiteral(\"Morada \\\"%1\\\"\"));" << true;
        QTest::newRow("an escaped line break in a sentence")
            << "    SnackBar::show(this, QStringLiteral(\"Sem papel.\\nVerifique a impressora.\"));" << true;
        QTest::newRow("a raw literal") << "    throw StateError(QStringLiteral(R\"(O perfil \"%1\" não existe.)\"));" << true;
        QTest::newRow("a pattern") << "    QRegularExpression(QStringLiteral(\"\\\\bstatus\\\\s+ok\\\\b\"));" << false;
        QTest::newRow("a raw pattern") << "    QRegularExpression(QStringLiteral(R\"(\\bok words\\b)\"));" << false;
        QTest::newRow("an escaped byte") << "    out.append(\"\\x1b@\");" << false;
        QTest::newRow("a comment after code") << "    retry(); // \"Sem ligação ao servidor\" is the usual cause" << false;
        QTest::newRow("a quote character") << "    if (c == u'\"') { out += QStringLiteral(\"x\"); }" << false;
    }
    void theRuleSeesWhatAUserReads()
    {
        QFETCH(QString, line);
        QFETCH(bool, shown);
        QCOMPARE(!screenTextsOf(line.split(u'\n')).isEmpty(), shown);
    }

    void noScreenWritesATextOfItsOwn()
    {
        const QString app = appFolder();
        QVERIFY2(!app.isEmpty(), "the application sources are not beside the tests");
        QStringList paths;
        for (const QString &folder : screenTextFolders) {
            QDirIterator it(app + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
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
            for (const QString &problem : screenTextsOf(QString::fromUtf8(file.readAll()).split(u'\n'))) {
                problems.append(relative + u':' + problem);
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
