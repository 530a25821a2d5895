#include "office/catalogue/catalogue_save.h"

#include "core/client/kept_write_rule.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_number.h"
#include "office/shell/office_kept_writes.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace {

const QString stampKey = QStringLiteral("Data_Alteracao");

// What came of the earlier writes of the record, each settled by the answer to its own id.
struct EarlierAnswers
{
    bool waits = false;
    // The stamp the last applied one's answer names: the record as this clerk left it.
    QString stamp;
    // A kept create was applied: this save changes the record it made.
    bool created = false;
    // What the clerk is told of a refused one.
    QStringList sentences;
};

QCoro::Task<Rows> resendAsFirstSent(QPointer<WorkspaceEditorHost> editors, OutboxWrite write)
{
    if (!editors) {
        throw QuenzorException(KeptWriteRule::unansweredText(), QString::fromLatin1(catalogueSaveWaitsCode));
    }
    co_return co_await editors->keptWrites().resendKeptChange(std::move(write));
}

// Every write kept on `record` before this one, oldest first, sent again as first sent under its
// id; a kept write that is this very request is left to the send that follows (its retry).
QCoro::Task<EarlierAnswers> settleEarlier(QPointer<WorkspaceEditorHost> editors, QString action, QString record,
                                          QString request)
{
    EarlierAnswers out;
    QList<OutboxWrite> earlier;
    for (const OutboxWrite &kept : KeptWriteRule::keptOn(editors->outbox(), record)) {
        if (kept.action != action) {
            continue;
        }
        if (kept.request == request) {
            break;
        }
        earlier.append(kept);
    }
    const WriteOutbox outbox = editors->outbox();
    for (const OutboxWrite &write : earlier) {
        KeptWriteRule::Resend resend;
        resend.send = [editors](OutboxWrite kept) { return resendAsFirstSent(editors, std::move(kept)); };
        const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(outbox, write, std::move(resend));
        if (answer.answer == KeptWriteAnswer::unanswered) {
            out.waits = true;
            co_return out;
        }
        if (answer.answer == KeptWriteAnswer::refused) {
            out.sentences.append(answer.sentence);
            continue;
        }
        const std::optional<OutboxWrite::OfficeRequest> sent = OutboxWrite::readOfficeRequest(write.request);
        out.created = out.created || (sent && sent->query.trimmed().isEmpty());
        const QString stamp = answer.reply.isEmpty() ? QString() : answer.reply.constFirst().value(stampKey).trimmed();
        if (!stamp.isEmpty()) {
            out.stamp = stamp;
        }
    }
    co_return out;
}

// The open record of `editor` takes `stamp`: its next change goes over the record as it now is.
void takeStamp(WorkspaceScreenState *state, const QString &editor, const QString &stamp)
{
    if (!stamp.isEmpty() && state->openOf(editor)) {
        state->openRecord->row.insert(stampKey, stamp);
    }
}

QString stampOf(const WorkspaceScreenState *state, const QString &editor)
{
    const OpenRecord *open = state->openOf(editor);
    return open && !open->isNew ? open->row.value(stampKey).trimmed() : QString();
}

} // namespace

QCoro::Task<void> untilSaved(QCoro::Task<Row> saving)
{
    co_await std::move(saving);
}

namespace CatalogueSaveText {

QString waits()
{
    return QStringLiteral("Uma gravação anterior deste registo ainda não teve resposta do servidor: fica guardada e vai "
                          "de novo, tal como foi pedida, antes desta. Esta não foi enviada; o que escreveu continua "
                          "aqui. Tente GUARDAR de novo daqui a pouco.");
}

QString storedBeside(const Row &typed, const Row &stored, const QList<std::pair<QString, QString>> &fields)
{
    QStringList differ;
    for (const auto &[name, caption] : fields) {
        if (!stored.contains(name)) {
            continue; // not read back: nothing to say of it
        }
        // A number as the editor's fields show it ("12,00", not the back end's "12.00").
        const QString now = OfficeNumber::editableText(stored.value(name).trimmed());
        if (now != OfficeNumber::editableText(typed.value(name).trimmed())) {
            differ.append(QStringLiteral("%1 \"%2\"").arg(caption, now));
        }
    }
    if (differ.isEmpty()) {
        return QString();
    }
    return QStringLiteral("No servidor está: %1. O que escreveu continua aqui: GUARDAR de novo grava-o por cima.")
        .arg(differ.join(QStringLiteral(", ")));
}

} // namespace CatalogueSaveText

QCoro::Task<void> saveCatalogueRecord(OfficeModuleContext context, CatalogueSave save, Row values)
{
    // The workspace's pieces, each alive while its editor host is.
    QPointer<WorkspaceEditorHost> editors(context.editors);
    QuenzorService *service = context.service;
    const QuenzorSession session = context.session;
    WorkspaceScreenState *state = context.state;
    QPointer<QWidget> workspace(context.workspace);
    const QString record = save.editor + QLatin1Char('/') + save.code;
    QString stamp = save.newCode ? QString() : stampOf(state, save.editor);
    const auto query = [&save] { return save.newCode ? QString() : save.code; };
    const auto stamped = [&values, &save, &stamp] {
        Row out = values;
        if (!save.newCode && !stamp.isEmpty()) {
            out.insert(stampKey, stamp);
        }
        return out;
    };

    const EarlierAnswers earlier =
        co_await settleEarlier(editors, save.action, record, OutboxWrite::officeRequest(query(), stamped()));
    if (!editors) {
        co_return;
    }
    if (earlier.waits) {
        throw QuenzorException(CatalogueSaveText::waits(), QString::fromLatin1(catalogueSaveWaitsCode));
    }
    if (earlier.created) {
        // The kept create made the record: what was typed since goes as its change.
        save.newCode.reset();
    }
    if (!earlier.stamp.isEmpty()) {
        stamp = earlier.stamp;
        takeStamp(state, save.editor, stamp);
    }
    if (!earlier.sentences.isEmpty() && workspace) {
        SnackBar::show(workspace, earlier.sentences.join(QLatin1Char(' ')), std::chrono::seconds(10));
    }

    const Row sent = stamped();
    // A save of a code already kept unanswered is that save again: the first try may be what
    // made the code, so it is not refused as taken.
    if (save.newCode && !editors->keeps(save.action, query(), sent)) {
        co_await OfficeCodeGuard::refuseTaken(service, session, *save.newCode);
        if (!editors) {
            co_return;
        }
    }
    const bool change = !save.newCode;
    std::exception_ptr refusal;
    try {
        co_await editors->execute(save.editor, save.action, query(), sent);
    } catch (const QuenzorException &failure) {
        if (!change || !KeptWriteRule::isRefusal(failure)) {
            throw;
        }
        refusal = std::current_exception();
    }
    if (!editors) {
        co_return;
    }
    if (refusal) {
        // Refused: the stored record is read to show it beside what was typed, which stays.
        std::optional<Row> stored;
        try {
            stored = co_await editors->readRecord(save.editor, save.code);
        } catch (const QuenzorException &) {
            stored.reset(); // only for the screen: the refusal stands as said
        }
        QString beside;
        if (stored && editors) {
            takeStamp(state, save.editor, stored->value(stampKey).trimmed());
            beside = CatalogueSaveText::storedBeside(sent, *stored, save.shownFields);
        }
        if (!beside.isEmpty()) {
            try {
                std::rethrow_exception(refusal);
            } catch (const QuenzorException &failure) {
                throw QuenzorException(failure.message() + QLatin1Char(' ') + beside, failure.code, false);
            }
        }
        std::rethrow_exception(refusal);
    }
    state->closeRecord(save.editor);
    state->notify();
    WorkspaceListLoader *loader = context.loader;
    co_await loader->load(false);
}
