// Reads screen code for the literals a user would read. The rules of what counts as shown are
// kept apart from the test that walks the sources, so the test's table of cases and the walk
// judge one line the same way.
#include "screen_text_scan.h"

#include "core/errors/failure_text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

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


// Words a Portuguese screen writes alone: a one-word caption in these is Portuguese whatever its
// letters, where an accent alone would let "Fechar" or "Dinheiro" through.
const QSet<QString> &screenPortugueseWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const char *word :
             {"abrir",       "aberta",      "aberto",      "aceitar",     "acesso",      "adicionar",   "agenda",
              "ajuda",       "alterar",     "anterior",    "anular",      "apagar",      "artigo",      "artigos",
              "atualizar",   "aviso",       "cancelar",    "cheque",      "cliente",     "clientes",    "codigo",
              "comanda",     "confirmar",   "contacto",    "contactos",   "contatos",    "continuar",   "criar",
              "dados",       "desconto",    "descontos",   "dinheiro",    "documento",   "documentos",  "editar",
              "efectuar",    "efetuar",     "eliminar",    "empregado",   "empresa",     "entidade",    "entidades",
              "entrar",      "enviar",      "erro",        "estado",      "falhou",      "fechada",     "fechado",
              "fechar",      "ficha",       "filtrar",     "fornecedor",  "gravar",      "guardar",     "historico",
              "imposto",     "impostos",    "imprimir",    "inserir",     "ligar",       "limpar",      "livre",
              "localidade",  "mesa",        "mesas",       "morada",      "moradas",     "nenhum",      "nenhuma",
              "nome",        "novo",        "nova",        "numero",      "oferta",      "ocupada",     "ocupado",
              "outros",      "pagamento",   "pagar",       "pago",        "pais",        "pendente",    "pesquisar",
              "preco",       "precos",      "produto",     "produtos",    "quantidade",  "recibo",      "remover",
              "repetir",     "resumo",      "sair",        "seguinte",    "sem",         "sim",         "subtotal",
              "talao",       "tentar",      "terminal",    "total",       "transferencia", "troco",     "utilizador",
              "valor",       "vendedor",    "voltar",      "configuracao", "ligacao",     "impressora",  "linha",
              "linhas",      "cozinha",     "esplanada",   "sala",        "salas",       "balcao",      "reservada",
              "reservado",   "multibanco",  "caixa",       "conta",       "contas",      "venda",       "vendas",
              "fatura",      "faturas",     "factura",     "encomenda",   "encomendas",  "pedido",      "pedidos",
              "entrega",     "fecho",       "fechos",      "turno",       "cartao",      "senha",       "hoje",
              "ontem",       "semana",      "hora",        "horas",       "pesquisa",    "resultado",   "resultados",
              "lista",       "opcoes",      "mais",        "menos",       "todos",       "todas",       "lugar",
              "lugares",     "pessoa",      "pessoas",     "unidade",     "unidades",    "recibos",     "notas",
              "nota",        "guia",        "guias",       "saldo",       "pendentes",   "gravado",     "guardado",
              "enviado",     "anulado",     "anulada",     "emitido",     "emitida",     "faturado",    "faturada",
              "carregar",    "atualizado",  "aguarde",     "procurar"}) {
            out.insert(QString::fromUtf8(word));
        }
        return out;
    }();
    return words;
}

// English words a caption would write alone: English is another language to a German cashier too.
const QSet<QString> &screenEnglishWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const char *word :
             {"error",   "errors",   "warning", "done",     "failed",   "printer",  "printers", "cancel",  "close",
              "save",    "delete",   "open",    "print",    "yes",      "no",       "settings", "search",  "table",
              "tables",  "customer", "customers", "ticket", "tickets",  "payment",  "payments", "cash",    "card",
              "history", "back",     "next",    "previous", "retry",    "loading",  "confirm",  "send",    "add",
              "remove",  "edit",     "address", "quantity", "price",    "discount", "items",    "item",    "change",
              "success", "saved",    "sent",    "unknown",  "none",     "empty",    "ready",    "busy",    "free",
              "occupied", "closed",  "paid",    "order",    "orders",   "receipt",  "invoice",  "document",
              "documents", "reports", "report", "login",    "logout",   "exit",     "help",     "info",    "notice",
              "attention", "pending", "products", "product", "category", "categories", "seller", "user", "users",
              "password", "company", "connection", "offline", "online", "apply",    "clear",    "reset",   "refresh",
              "update",  "finish",   "continue", "select",  "choose",   "new",      "today",    "yesterday"}) {
            out.insert(QString::fromUtf8(word));
        }
        return out;
    }();
    return words;
}

// `text` without its marks: rich-text tags and entities, `{name}` placeholders and an " = "
// between words are parts of a sentence, not of code.
QString screenSentenceOf(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(
        "</?(?:a|b|i|u|s|p|br|hr|em|strong|small|big|font|span|div|center|qt|html|body|h[1-6]|ul|ol|li|table|tr|td|th|"
        "sub|sup|pre|code|tt|nobr)(?:\\s[^<>]*)?/?>|&[a-z]+;"));
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}"));
    static const QRegularExpression equals(QStringLiteral("(?<=\\p{L}|\\d) = (?=\\p{L}|\\d)"));
    QString out = text;
    out.replace(tag, QStringLiteral(" ")).replace(placeholder, QStringLiteral("x")).replace(equals, QStringLiteral(" "));
    return out;
}

// One word, capitalised as a caption is, alone or with its closing mark, that a Portuguese
// screen would write: a letter outside ASCII ("Cartão") or a word of the list. A run of
// accented letters alone is a character table, not a word.
bool screenTextIsPortugueseWord(const QString &text)
{
    static const QRegularExpression single(QStringLiteral("^\\s*(\\p{Lu}[\\p{L}.'-]*?)[.:!?…]?\\s*$"));
    static const QRegularExpression ascii(QStringLiteral("[A-Za-z]"));
    const QRegularExpressionMatch m = single.match(text);
    if (!m.hasMatch() || !m.captured(1).contains(ascii)) {
        return false;
    }
    const QString word = m.captured(1);
    const bool accented = std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter() && c.unicode() > 127; });
    return accented || screenPortugueseWords().contains(word.toLower());
}

// One English word, capitalised as a caption is, alone or with its closing mark.
bool screenTextIsEnglishWord(const QString &text)
{
    static const QRegularExpression single(QStringLiteral("^\\s*(\\p{Lu}[a-z]+)[.:!?…]?\\s*$"));
    const QRegularExpressionMatch m = single.match(text);
    return m.hasMatch() && screenEnglishWords().contains(m.captured(1).toLower());
}

// A word with a count, a number or a value beside it ("Mesa %1", "%1 artigos", "Erro: %1",
// "1 linha"): what is left without them is one word a Portuguese or an English screen writes.
bool screenTextIsCountedWord(const QString &text)
{
    // A number glued to letters ("Morada1") names a field.
    static const QRegularExpression value(
        QStringLiteral("%\\d+|\\{[A-Za-z_][A-Za-z0-9_]*\\}|\\bx\\b|(?<!\\p{L})\\d+(?:[.,]\\d+)*(?!\\p{L})"));
    static const QRegularExpression word(QStringLiteral("^[\\s:.,;()#/+-]*(\\p{L}[\\p{L}'-]*)[\\s:.,;()!?…#/+-]*$"));
    QString rest = text;
    if (rest.replace(value, QStringLiteral(" ")) == text) {
        return false;
    }
    const QRegularExpressionMatch m = word.match(rest);
    if (!m.hasMatch()) {
        return false;
    }
    const QString found = m.captured(1);
    const bool accented = std::any_of(found.cbegin(), found.cend(), [](QChar c) { return c.isLetter() && c.unicode() > 127; });
    const QString lower = found.toLower();
    return found.size() > 1 && (accented || screenPortugueseWords().contains(lower) || screenEnglishWords().contains(lower));
}

// Whether the single word `match` found in `line` names a record's field, a setting or a key:
// an argument of a call that reads or writes by name, the name before a value in a call, a
// name a loop walks, or a key looked up in the text tables.
bool screenWordIsAName(const QString &line, const QRegularExpressionMatch &match)
{
    // The literals before this one, emptied, so that their wrappers' parentheses do not count.
    static const QRegularExpression wrapped(QStringLiteral("\\b\\w+\\(\\s*(?:u8|u|L)?\"(?:[^\"\\\\]|\\\\.)*\"\\s*\\)"));
    static const QRegularExpression plain(QStringLiteral("(?:u8|u|L)?\"(?:[^\"\\\\]|\\\\.)*\""));
    static const QRegularExpression byName(QStringLiteral(
        "(?:\\b(?:field|fields|keys|first\\w*|\\w*First\\w*|\\w*Names?|child\\w*|rows\\w*|insert|add|append|element|"
        "value|contains|remove|take|attribute|property|setProperty|setObjectName|constFind|find|text|list|lookup|input|"
        "rebuild|textOf|\\w*Field|readAmount|writeAmount|startsWith|endsWith|indexOf|compare|requireFields|ui|config|"
        "login|label|jqText)\\s*\\([^()]*|\\[\\s*)$"));
    static const QRegularExpression walked(QStringLiteral("\\bfor\\s*\\([^:;]*:\\s*\\{[^}]*$"));
    static const QRegularExpression opened(QStringLiteral("\\(\\s*$"));
    static const QRegularExpression paired(QStringLiteral("^\\s*\\)?\\s*,"));
    QString before = line.left(match.capturedStart());
    before.replace(wrapped, QStringLiteral("x")).replace(plain, QStringLiteral("x"));
    QString after = line.mid(match.capturedEnd());
    return byName.match(before).hasMatch() || walked.match(before).hasMatch()
           || (opened.match(line.left(match.capturedStart())).hasMatch() && paired.match(after).hasMatch()
               && !line.left(match.capturedStart()).contains(QStringLiteral("addItem(")));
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
    // A record's field or a setting's key: read or written by name, never shown.
    static const QRegularExpression named(QStringLiteral(
        "(?:\\.|->)(?:value|contains|insert|remove|take|attribute|firstNonBlank|field|setValue|property|setProperty|"
        "setObjectName|constFind|find|object|toObject|startsWith|endsWith|indexOf|compare)\\s*\\(\\s*$|\\[\\s*$"));
    // A piece of a sentence joined to a value: "Total: " + amount.
    static const QRegularExpression joinedBefore(QStringLiteral("\\+\\s*$"));
    static const QRegularExpression joinedAfter(QStringLiteral("^\\s*\\+"));
    static const QRegularExpression prose(QStringLiteral("\\p{L}{2,}(?:\\s|:\\s*$)|\\s\\p{L}{2,}"));
    const QString text = screenSentenceOf(screenUnescaped(match.captured(2)));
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
    if (text.contains(words) || made.match(before).hasMatch()
        || (set.match(before).hasMatch() && closing.match(after).hasMatch())) {
        return true;
    }
    if ((joinedBefore.match(before).hasMatch() || joinedAfter.match(after).hasMatch()) && text.contains(prose)) {
        return true;
    }
    // An English word names a field of the wire as often as a caption: it counts where it is
    // handed to a message, returned, assigned or joined to a value.
    static const QRegularExpression handed(QStringLiteral(
        "(?:\\b(?:warning|information|critical|question|about|show)\\s*\\([^()]*,\\s*|\\breturn\\s+|[^=!<>]=\\s*)$"));
    const bool english = screenTextIsEnglishWord(text)
                         && (handed.match(before).hasMatch() || joinedBefore.match(before).hasMatch()
                             || joinedAfter.match(after).hasMatch());
    return (screenTextIsPortugueseWord(text) || english || screenTextIsCountedWord(text))
           && !named.match(before).hasMatch() && !screenWordIsAName(line, match);
}

// Lines whose texts never reach a user: comments, logs, and a caller's breach of a function's
// contract (ArgumentError), which no screen lets through.
bool screenLineIsExempt(const QString &line)
{
    static const QRegularExpression exempt(QStringLiteral(
        "^\\s*(?://|/?\\*|#\\s*include)|q(Warning|Debug|Info|Critical|Fatal)\\(|ArgumentError\\(|static_assert\\("
        "|Q_ASSERT_X\\(|XmlParseError\\("));
    return exempt.match(line).hasMatch();
}

// The what() of an exception that carries its own user text: the describer reads that text
// first, so the what() is for the log. A plain standard exception's what() is shown as it is.
bool screenLineIsOwnUserTextLog(const QString &line)
{
    static const QRegularExpression base(QStringLiteral("^\\s*[:,]\\s*std::(?:runtime_error|logic_error)\\("));
    return base.match(line).hasMatch();
}

} // namespace

QStringList screenTextsOf(const QStringList &lines, const QStringList &companion)
{
    // A character literal holding a quote would open a string to the scan.
    static const QRegularExpression quoteChar(QStringLiteral("'\\\\?\"'"));
    static const QRegularExpression commentLine(QStringLiteral("^\\s*(?://|/?\\*|#)"));
    const auto declaresOwnUserText = [](const QStringList &source) {
        return std::any_of(source.cbegin(), source.cend(), [](const QString &l) { return l.contains(u"UserReadableFailure"); });
    };
    const bool ownUserText = declaresOwnUserText(lines) || declaresOwnUserText(companion);
    QStringList found;
    QString previous;
    QString rawOpen;
    bool carried = false;
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString code = screenRawAsPlain(lines.at(number), rawOpen);
        code.replace(quoteChar, QStringLiteral("' '"));
        code = screenCodeOf(code);
        const bool comment = commentLine.match(code).hasMatch();
        const auto exemptLine = [ownUserText](const QString &l) {
            return screenLineIsExempt(l) || (ownUserText && screenLineIsOwnUserTextLog(l));
        };
        const bool exempt = carried || exemptLine(code) || (previous.trimmed().endsWith(u'(') && exemptLine(previous));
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
            if (!screenTextIsShown(context, match) || FailureText::technical(screenSentenceOf(text))) {
                continue;
            }
            found.append(QStringLiteral("%1: \"%2\"").arg(number + 1).arg(text));
        }
    }
    return found;
}
