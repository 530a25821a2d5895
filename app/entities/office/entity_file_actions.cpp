/*
 * Carries a file from the chooser to the record and opens stored ones. choose() keeps one accepted
 * file in m_picked, upload() sends it with a description and then has the rows read again, and
 * open() hands a row's link to the browser. Errors from choosing and uploading leave through
 * failed(), where an empty text clears the last message. The pending state lives as long as this
 * object, so a repeated upload is matched with the one before it.
 */
#include "entities/office/entity_file_actions.h"

#include "controls/open_print_uri.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/plugins/file_chooser.h"
#include "platform/plugins/plugin_registry.h"

#include <QPointer>

EntityFileActions::EntityFileActions(WorkspaceEditorCallbacks callbacks, std::function<QString()> entityCode,
                                     std::function<QCoro::Task<void>()> reread, QObject *parent)
    : QObject(parent)
    , m_callbacks(std::move(callbacks))
    , m_entityCode(std::move(entityCode))
    , m_reread(std::move(reread))
{
}

QCoro::Task<void> EntityFileActions::choose()
{
    QPointer<EntityFileActions> self(this);
    try {
        const QString title = QStringLiteral("Escolher ficheiro");
        const QStringList anyType;
        // A file over the limit comes back with its size only: its bytes are never read.
        QCoro::Task<std::optional<PickedFile>> asking =
            plugin<FileChooser>().openFile(title, anyType, EntityFileRules::maxFileBytes);
        std::optional<PickedFile> file = co_await std::move(asking);
        if (!self || !file) {
            co_return;
        }
        // The second test catches a file whose size is acceptable but whose bytes did not all
        // arrive, such as 1000 reported and 0 read. Both cases throw before m_picked is touched,
        // so the earlier choice survives.
        if (!EntityFileRules::acceptableSize(file->byteCount()) || file->bytes.size() != file->byteCount()) {
            throw QuenzorException(OfficeFileRules::tooLargeText(), QStringLiteral("SERVICE_ERROR"));
        }
        m_picked = EntityFileRules::UploadFile{file->name, std::move(file->bytes)};
        Q_EMIT failed(QString());
        Q_EMIT changed();
    } catch (...) {
        if (self) {
            Q_EMIT failed(OfficeFailureText::describe(std::current_exception()));
        }
    }
}

QCoro::Task<void> EntityFileActions::upload(QString description)
{
    if (!m_picked || m_picked->bytes.isEmpty() || m_uploading) {
        co_return;
    }
    QPointer<EntityFileActions> self(this);
    // Set before the first wait, so that a second press during the upload stops at the check
    // above.
    m_uploading = true;
    Q_EMIT failed(QString());
    Q_EMIT changed();
    try {
        const Row fields = EntityFileRules::uploadFields(m_entityCode(), *m_picked, description);
        // An upload left unanswered, pressed again (or corrected), is that file, never a second.
        EntityTabWrites::Write write{m_callbacks, m_entityCode(), QStringLiteral("Entity.File.Upload"), fields, true,
                                     m_callbacks.supplierSide};
        QCoro::Task<QString> sending = EntityTabWrites::send(std::move(write), m_pending);
        const QString said = co_await std::move(sending);
        if (!self) {
            co_return;
        }
        // Reached only when the send did not throw; a failed one skips this and keeps the file.
        m_picked.reset();
        if (!said.isEmpty()) {
            Q_EMIT stored(said);
        }
        Q_EMIT uploaded();
        Q_EMIT changed();
        // The upload still counts as running during this read, so another cannot start until it
        // ends. If the read fails, the message is shown but the chosen file is already gone.
        QCoro::Task<void> reading = m_reread();
        co_await std::move(reading);
    } catch (...) {
        // The chosen file and the description stay for another try.
        if (self) {
            Q_EMIT failed(OfficeFailureText::describe(std::current_exception()));
        }
    }
    // Runs after success and failure alike, or no later upload could start.
    if (self) {
        m_uploading = false;
        Q_EMIT changed();
    }
}

// No member is touched after the wait, so this one needs no QPointer to itself.
QCoro::Task<void> EntityFileActions::open(Row file)
{
    const std::optional<QUrl> address = EntityFileRules::fileLink(file.value(QStringLiteral("HL")));
    if (!address) {
        Q_EMIT failed(QStringLiteral("O servidor não devolveu uma ligação HTTPS válida para o ficheiro."));
        co_return;
    }
    try {
        QCoro::Task<void> opening = openPrintUri(*address);
        co_await std::move(opening);
    } catch (...) {
        // A browser that would not open is not the editor's to report.
    }
}
