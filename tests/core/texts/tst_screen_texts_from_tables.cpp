// The translated screens (sign-in, point of sale, assistant) take every text they show from the
// text tables: a sentence or a caption written in their code shows one language whatever the
// user chose. This reads their sources and fails on a visible literal that is not a listed
// exception, so that a new one is caught where it is written.
#include "screen_text_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// Folders below app/ whose screens follow the chosen language, with the services whose refusals
// reach them: the point of sale whole, its customer screens, the settings, the sign-in, the
// assistant, the print preview with the print addresses whose refusals it shows, the shared
// controls and widgets the sale screen opens and the service client every screen talks through. Sources
// and headers alike. The office's own screens are Portuguese by decision and are not read here.
const QStringList screenTextFolders{QStringLiteral("pos"),        QStringLiteral("entities/pos"),
                                    QStringLiteral("settings"),   QStringLiteral("signin"),
                                    QStringLiteral("assistant"),  QStringLiteral("office/print"),
                                    QStringLiteral("controls"),   QStringLiteral("core/client"),
                                    QStringLiteral("platform/ui")};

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
                                  QStringLiteral("platform/plugins/linux/curl_mail_transfer.cpp"),
                                  QStringLiteral("core/settings/api_configuration.cpp"),
                                  QStringLiteral("entities/entity_form_tabs.cpp")};

// Texts a file may write that no reader meets in the wrong language, by the file that writes
// them: a text listed for one file is still caught in any other.
const QHash<QString, QSet<QString>> &allowedTexts()
{
    static const QHash<QString, QSet<QString>> texts{
        // Names of the product, its parts, fonts, suppliers and devices, and formats: the same in every
        // language.
        {QStringLiteral("pos/controls/classic/classic_brand_header.cpp"), {QStringLiteral("Corvalis")}},
        {QStringLiteral("pos/documents/paper/invoice_pdf_builder.cpp"), {QStringLiteral("Quenzor Kivo")}},
        {QStringLiteral("pos/documents/preview/pos_document_paper_widget.cpp"), {QStringLiteral("Sans Serif")}},
        {QStringLiteral("settings/config_screen_printer.cpp"),
          {QStringLiteral("Bluetooth"), QStringLiteral("58mm"), QStringLiteral("80mm")}},
        {QStringLiteral("settings/config_screen_voice.cpp"),
          {QStringLiteral("OpenAI"), QStringLiteral("Google Speech")}},
        {QStringLiteral("signin/login_screen_view.cpp"), {QStringLiteral("Quenzor KIVO")}},
        {QStringLiteral("assistant/ai_screen_selectors.cpp"), {QStringLiteral("Ovrena")}},
        {QStringLiteral("pos/reports/pos_report_sheet.cpp"), {QStringLiteral("yyyy-MM-dd HH:mm:ss")}},
        {QStringLiteral("pos/documents/email/pos_email_recipient_dialog.cpp"),
          {QStringLiteral("cliente@exemplo.pt")}},
        // Words looked for in a back end's reply, and the preview's own failure, which it words itself:
        // never shown.
        {QStringLiteral("pos/protocol/pos_session_state.cpp"),
          {QStringLiteral("session expired"), QStringLiteral("sessao expirada"), QStringLiteral("sessao terminada"),
           QStringLiteral("sessao invalida"), QStringLiteral("session invalid")}},
        {QStringLiteral("pos/sale/close/classic_close_reply_judge.cpp"), {QStringLiteral("not ok")}},
        {QStringLiteral("entities/pos/pos_entity_reply.cpp"), {QStringLiteral("too many arguments")}},
        {QStringLiteral("office/print/document_pdf_too_large.h"), {QStringLiteral("the PDF is past its size limit")}},
        // Names of the back end's fields, elements, operations and stored values, read or sent as they are,
        // never shown.
        {QStringLiteral("pos/protocol/readers/pos_fiscal_parser.cpp"), {QStringLiteral("Cliente")}},
        {QStringLiteral("pos/protocol/pos_temporary_service.cpp"), {QStringLiteral("Empresa")}},
        {QStringLiteral("pos/models/pos_payment_method_names.cpp"),
          {QStringLiteral("Numerário"), QStringLiteral("Cheque"), QStringLiteral("Multibanco")}},
        // The palette's colour names, stored in records and found by name.
        {QStringLiteral("platform/ui/colour_palette.cpp"),
          {QStringLiteral("light blue"), QStringLiteral("light green"), QStringLiteral("deep orange"),
           QStringLiteral("blue grey")}},
        {QStringLiteral("pos/reports/pos_report_print_layout.cpp"),
          {QStringLiteral("Descrição"), QStringLiteral("Documento"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
           QStringLiteral("Total"), QStringLiteral("Quantidade"), QStringLiteral("Referência")}},
        {QStringLiteral("pos/reports/pos_report_column.cpp"),
          {QStringLiteral("Descrição"), QStringLiteral("Documento"), QStringLiteral("Total"),
           QStringLiteral("Quantidade"), QStringLiteral("Referência")}},
        {QStringLiteral("pos/sale/delivery/classic_delivery_address.cpp"),
          {QStringLiteral("Codigo"), QStringLiteral("Morada")}},
        {QStringLiteral("entities/pos/pos_entity_tab_panel.cpp"),
          {QStringLiteral("Codigo"), QStringLiteral("Utilizador"), QStringLiteral("Criar"),
           QStringLiteral("Alterar"), QStringLiteral("Eliminar")}},
        {QStringLiteral("entities/pos/pos_entity_record.cpp"), {QStringLiteral("Codigo")}},
        {QStringLiteral("office/print/document_print.cpp"),
          {QStringLiteral("Pais"), QStringLiteral("Empresa"), QStringLiteral("Utilizador"),
           QStringLiteral("Entidade"), QStringLiteral("Morada")}},
        {QStringLiteral("office/print/fiscal_print.cpp"),
          {QStringLiteral("Empresa"), QStringLiteral("Utilizador"), QStringLiteral("Pais")}},
        {QStringLiteral("platform/field_rules.cpp"),
          {QStringLiteral("Nome"), QStringLiteral("Morada"), QStringLiteral("Localidade")}},
        {QStringLiteral("core/client/quenzor_service_access.cpp"),
          {QStringLiteral("Empresa"),
           QStringLiteral("Acesso inválido ou sem sessão. Verifique o utilizador e a palavra-passe."),
           QStringLiteral("Sem sessão para a empresa de teste "),
           QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar."),
           QStringLiteral("O servidor não confirmou a mudança de empresa. Volte a entrar."),
           QStringLiteral("Escolha a entidade antes de alterar."), QStringLiteral("Indique o nome da entidade."),
           QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("Pedido KIVO inválido.")}},
        // The name the tax authority gives a sale without a customer's tax id, written to the ticket and
        // printed as it is; the fiscal document's company lines, in its legal language.
        {QStringLiteral("pos/models/pos_invoice_customer.cpp"), {QStringLiteral("Consumidor final")}},
        {QStringLiteral("pos/models/pos_history_document.cpp"), {QStringLiteral("Consumidor final")}},
        {QStringLiteral("pos/sale/classic_sale_customer.cpp"), {QStringLiteral("Consumidor final")}},
        {QStringLiteral("pos/sale/classic_ticket_customer.cpp"), {QStringLiteral("Consumidor final")}},
        {QStringLiteral("pos/models/pos_invoice_company.cpp"), {QStringLiteral("NIF: ")}},
        // The sale screen's commands and the kind of its position, answered by what they are called; each
        // shows its key.
        {QStringLiteral("pos/sale/close/classic_sale_close.cpp"),
          {QStringLiteral("Comanda"), QStringLiteral("Posição")}},
        {QStringLiteral("pos/sale/classic_workspace.cpp"), {QStringLiteral("Comanda"), QStringLiteral("Posição")}},
        {QStringLiteral("pos/sale/commands/classic_sale_commands.cpp"),
          {QStringLiteral("Entidades"), QStringLiteral("Histórico"), QStringLiteral("Relatórios"),
           QStringLiteral("Atualizar talão"), QStringLiteral("Renovar imagens"), QStringLiteral("Configuração"),
           QStringLiteral("Sair")}},
        {QStringLiteral("pos/sale/classic_pos_screen_inputs.h"), {QStringLiteral("Posição")}},
        {QStringLiteral("pos/sale/classic_pos_screen_keys.cpp"),
          {QStringLiteral("Inserir"), QStringLiteral("Eliminar"), QStringLiteral("Entidades"),
           QStringLiteral("Artigos"), QStringLiteral("Relatórios"), QStringLiteral("Histórico"),
           QStringLiteral("Outros"), QStringLiteral("Fechar")}},
        {QStringLiteral("pos/sale/classic_pos_screen.cpp"),
          {QStringLiteral("Inserir referência"), QStringLiteral("Ler código de barras"),
           QStringLiteral("Selecionar:")}},
        // The mail sent to a customer: written in the company's language, with its name.
        {QStringLiteral("pos/documents/email/pos_email_delivery_service.cpp"),
          {QStringLiteral("a empresa emissora"), QStringLiteral("Segue em anexo o documento "),
           QStringLiteral(" emitido por "),
           QStringLiteral(".\n\nEste envio é efetuado por conta da empresa emissora.\n\n"),
           QStringLiteral("<p>Segue em anexo o documento "),
           QStringLiteral(".</p>\n<p>Este envio é efetuado por conta da empresa emissora.</p>\n<p>\n")}},
        // The assistant: module codes and commands its service reads, the suppliers it names, and the
        // reply's trace id a support desk asks for.
        {QStringLiteral("assistant/ai_screen_choices.cpp"),
          {QStringLiteral("Clientes"), QStringLiteral("Leroy Merlin"), QStringLiteral("Madeira e Madeira")}},
        {QStringLiteral("assistant/ai_message_bubble.cpp"), {QStringLiteral(" • id ")}},
        {QStringLiteral("assistant/client/jq_ai_service.cpp"),
          {QStringLiteral("command clear history"), QStringLiteral("command select_top_perguntas")}},
        // Sentences and captions of the office that the shared controls and the service client write: the
        // office is Portuguese by decision, and the point of sale's describer puts its own text in their
        // place (a code other than the service's refusal shows the general server error).
        {QStringLiteral("controls/lookup_value.cpp"), {QStringLiteral("Sem descrição")}},
        {QStringLiteral("platform/ui/unsaved_edits_guard.cpp"),
          {QStringLiteral("Descartar as alterações?"), QStringLiteral("Descartar"), QStringLiteral("Continuar a editar"),
           QStringLiteral("Alterações por gravar")}},
        {QStringLiteral("controls/search_date_field.cpp"), {QStringLiteral("Escolher ")}},
        {QStringLiteral("controls/jq_value_list.cpp"), {QStringLiteral("Escolher valor")}},
        {QStringLiteral("controls/search_pick_dialog.cpp"),
          {QStringLiteral("Pesquisar"), QStringLiteral("O serviço não respondeu ao pedido. Tente novamente."),
           QStringLiteral("Digite pelo menos %1 caracteres."), QStringLiteral("Sem resultados.")}},
        {QStringLiteral("controls/delete_confirm_dialog.cpp"), {QStringLiteral("Eliminar")}},
        {QStringLiteral("controls/unavailable_page.cpp"),
          {QStringLiteral("Voltar"), QStringLiteral("Este módulo ainda não está disponível nesta versão.")}},
        {QStringLiteral("controls/confirm_question_dialog.cpp"), {QStringLiteral("Cancelar")}},
        {QStringLiteral("controls/value_list_dialog.h"),
          {QStringLiteral("Filtrar lista"), QStringLiteral("Sem resultados."), QStringLiteral("Fechar")}},
        {QStringLiteral("core/client/quenzor_service.cpp"),
          {QStringLiteral("Pedido Quenzor inválido."),
           QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
           QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. "),
           QStringLiteral("Gravar de novo não o grava duas vezes."),
           QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente."),
           QStringLiteral("O pedido é grande demais para o servidor: não foi gravado."),
           QStringLiteral("O servidor recusou o pedido: não foi gravado. "),
           QStringLiteral("Verifique os dados e tente de novo."),
           QStringLiteral("Não foi possível entrar. Verifique os dados de acesso."),
           QStringLiteral("O serviço não respondeu ao pedido. Tente novamente.")}},
        {QStringLiteral("core/client/no_answer.h"), {QStringLiteral("O servidor não respondeu.")}},
        {QStringLiteral("core/client/quenzor_write_once.cpp"),
          {QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. ")}},
        {QStringLiteral("core/client/write_outbox.cpp"),
          {QStringLiteral("Este pedido é grande demais para ficar guardado: se não ficou gravado, terá de o "),
           QStringLiteral("fazer de novo."),
           QStringLiteral("Não foi possível guardar este pedido no computador: se não ficou gravado, terá de o "),
           QStringLiteral("Este pedido leva uma senha ou um PIN, que não ficam guardados no computador: se não "),
           QStringLiteral("ficou gravado, terá de o fazer de novo."),
           QStringLiteral("O registo das gravações por confirmar deste computador é de uma versão mais recente "),
           QStringLiteral("do programa e esta não o altera: este pedido não fica guardado. Se não ficou gravado, "),
           QStringLiteral("terá de o fazer de novo.")}},
        {QStringLiteral("core/client/kept_write_rule.cpp"),
          {QStringLiteral("A gravação que tinha ficado sem resposta do servidor ficou feita, uma só vez: o registo "),
           QStringLiteral("mostra-a como está agora."),
           QStringLiteral("A gravação que tinha ficado sem resposta do servidor foi recusada: %1"),
           QStringLiteral("O servidor ainda não respondeu à gravação que ficou sem resposta: fica guardada neste "),
           QStringLiteral("computador e vai de novo, tal como foi pedida, antes de outra alteração deste registo.")}},
        {QStringLiteral("core/client/quenzor_service_rows.cpp"),
          {QStringLiteral("O servidor não aceitou o pedido. Verifique o acesso.")}},
        // The office's customer editor, Portuguese by decision: its tabs' titles and columns; the till's
        // customer screens show theirs through the label table.
        {QStringLiteral("entities/entity_form_tabs.cpp"),
          {QStringLiteral("Contactos"), QStringLiteral("Novo contacto"), QStringLiteral("Observação"),
           QStringLiteral("Moradas"), QStringLiteral("Nova morada"), QStringLiteral("Nova marca e modelo"),
           QStringLiteral("Novo relacionado"), QStringLiteral("Variáveis"), QStringLiteral("Nova variável"),
           QStringLiteral("Variável"), QStringLiteral("Valor"), QStringLiteral("Acesso"),
           QStringLiteral("Novo acesso"), QStringLiteral("Utilizador"), QStringLiteral("Nível"),
           QStringLiteral("Preços"), QStringLiteral("Novo preço"), QStringLiteral("Início"), QStringLiteral("Preco"),
           QStringLiteral("Desconto"), QStringLiteral("Tipo Doc."), QStringLiteral("Ficha"),
           QStringLiteral("Número"), QStringLiteral("Extensão"), QStringLiteral("Sim"), QStringLiteral("Não")}},
    };
    return texts;
}

// The customer editor's names that its label table turns into each language's word: a column
// or field named in the entity screens' code shows that word, never the name.
const QSet<QString> &entityLabelKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        QFile file(QFINDTESTDATA("../assets/pos_entity_labels.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (const QString &key : root.value(QStringLiteral("passedOn")).toObject().keys()) {
            out.insert(key);
        }
        for (const QJsonValue &language : root.value(QStringLiteral("labels")).toObject()) {
            for (const QString &key : language.toObject().keys()) {
                out.insert(key);
            }
        }
        return out;
    }();
    return keys;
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
            << "class PosCloseUncertainException : public std::runtime_error, public UserReadableFailure\n"
               "    : std::runtime_error(\"Fecho pendente de confirmação. \"\n                         \"Consulte o histórico.\")"
            << false;
        // The describer shows a plain standard exception's what() as it is.
        QTest::newRow("a standard exception thrown with a sentence")
            << "    throw std::runtime_error(\"Mesa ocupada por outro empregado.\");" << true;
        QTest::newRow("the base of an exception without a user text of its own")
            << "    : std::runtime_error(\"Fecho pendente de confirmação.\")" << true;
        QTest::newRow("rich text") << "    l->setText(QStringLiteral(\"<b>Mesa ocupada por outro empregado.</b>\"));" << true;
        QTest::newRow("rich text around one value") << "    l->setText(QStringLiteral(\"<b>%1</b>\").arg(v));" << false;
        QTest::newRow("a placeholder") << "    throw StateError(QStringLiteral(\"A mesa {table} está ocupada.\"));" << true;
        QTest::newRow("an equals sign in a sentence") << "    m_hint = QStringLiteral(\"Troco = valor pago menos total.\");" << true;
        QTest::newRow("a key and its value") << "    query.addQueryItem(QStringLiteral(\"mode=full text\"));" << false;
        QTest::newRow("a label joined to a value") << "    l->setText(QStringLiteral(\"Total: \") + v);" << true;
        QTest::newRow("a word joined to a title") << "    return QStringLiteral(\"Nenhum \") + title;" << true;
        QTest::newRow("a path joined to a folder") << "    return folder + QStringLiteral(\"/texts.json\");" << false;
        QTest::newRow("a key joined to a suffix") << "    texts.ui(QStringLiteral(\"invoice\") + suffix);" << false;
        // A single word is Portuguese by an accent or by the list of a screen's words.
        QTest::newRow("one accented word") << "    return trimmed.isEmpty() ? QStringLiteral(\"Configuração\") : trimmed;" << true;
        QTest::newRow("one listed word in a list")
            << "    static const char *const m[] = {\"Dinheiro\", \"Cheque\"};" << true;
        QTest::newRow("one listed word as a message's title")
            << "    QMessageBox::warning(w, QStringLiteral(\"Erro\"), message);" << true;
        QTest::newRow("a field read by name") << "    const QString n = row.value(QStringLiteral(\"Número\"));" << false;
        QTest::newRow("a field written by name") << "    out.insert(QStringLiteral(\"Numero\"), number);" << false;
        QTest::newRow("an English word") << "    m_mode = QStringLiteral(\"closed\");" << false;
        QTest::newRow("one English word as a message's title")
            << "    QMessageBox::warning(this, QStringLiteral(\"Error\"), message);" << true;
        QTest::newRow("one English word as a message") << "    QMessageBox::information(this, title, QStringLiteral(\"Done.\"));" << true;
        QTest::newRow("one English word joined to a name")
            << "    return QStringLiteral(\"Printer\") + QLatin1Char(' ') + name;" << true;
        QTest::newRow("an English acronym with a value") << "    return QStringLiteral(\"API %1\").arg(n);" << false;
        // A word with a count, a number or a value beside it.
        QTest::newRow("a word before a number") << "    return QStringLiteral(\"Mesa %1\").arg(table);" << true;
        QTest::newRow("a count before a word") << "    label->setText(QStringLiteral(\"%1 artigos\").arg(count));" << true;
        QTest::newRow("a title before a reason") << "    SnackBar::show(page, QStringLiteral(\"Erro: %1\").arg(why));" << true;
        QTest::newRow("a number before a word")
            << "    return n == 1 ? QStringLiteral(\"1 linha\") : QStringLiteral(\"%1 linhas\").arg(n);" << true;
        QTest::newRow("a value and its unit") << "    return QStringLiteral(\"%1 ms\").arg(elapsed);" << false;
        QTest::newRow("two values") << "    return QStringLiteral(\"%1 %2\").arg(a, b);" << false;
        // Portuguese words without an accent.
        QTest::newRow("unaccented words in a list")
            << "    static const QStringList zones{QStringLiteral(\"Cozinha\"), QStringLiteral(\"Esplanada\")};" << true;
        QTest::newRow("an unaccented word into a box")
            << "    box->addItems({QStringLiteral(\"Multibanco\"), QStringLiteral(\"Visa\")});" << true;
        QTest::newRow("an unaccented word chosen") << "    m_caption = open ? QString() : QStringLiteral(\"Reservada\");" << true;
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
        const auto linesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()).split(u'\n')
                                                                    : QStringList();
        };
        QStringList problems;
        int files = 0;
        for (const QString &path : std::as_const(paths)) {
            const QString relative = QDir(app).relativeFilePath(path);
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            ++files;
            const QStringList companion =
                path.endsWith(u".cpp") ? linesOf(path.chopped(4) + QStringLiteral(".h")) : QStringList();
            const QSet<QString> allowed = allowedTexts().value(relative);
            for (const QString &problem : screenTextsOf(linesOf(path), companion)) {
                const QString text = problem.section(QStringLiteral(": \""), 1).chopped(1);
                if (!allowed.contains(text) && !(relative.startsWith(u"entities/") && entityLabelKeys().contains(text))) {
                    problems.append(relative + u':' + problem);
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
