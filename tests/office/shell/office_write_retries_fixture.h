/*
 * Gives the write-retry tests a workspace whose editors are blank widgets, so that a test can
 * drive the saves itself. setUpFixture() empties the outbox, plugs in the blank editors and opens
 * the sample company; write() then sends one kind of record through a module or the editor host,
 * and kept() reads what the outbox holds. The blank editor factory and the tests share m_editor,
 * which has the arguments of the latest editor built. Other helpers reach the back end directly,
 * to prepare or check data without the host. setUpFixture() has to come first, and
 * tearDownFixture() last, because the extensions and the device locale outlive a single test.
 */
#pragma once

// The office workspace on the sample back end with blank editors: what the write-retry tests share.
#include "core/client/write_outbox.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/company_workspace.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office_registration.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "record_editor_plug.h"
#include "workspace_fixture.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace OfficeWriteRetriesTest {
// The editors by the name of their records, as the host knows them.
struct RetryEditorKind
{
    static inline const QString document = QStringLiteral("Document");
    static inline const QString entity = QStringLiteral("Entity");
    static inline const QString catalog = QStringLiteral("Catalog");
    static inline const QString category = QStringLiteral("Category");
};

// What the sample back end made of each request of one action, lost replies included.
struct RetryAnswers
{
    QList<QByteArray> bodies;
};

// The last editor the host built: whether new, and its callbacks.
struct RetryEditor
{
    bool isNew = false;
    Row row;
    WorkspaceEditorCallbacks callbacks;
};

// Marks `done` once `task` has ended: 1 on success, 2 on failure.
inline QCoro::Task<void> trackRetry(QCoro::Task<Row> task, std::shared_ptr<int> done)
{
    // Every exception ends here as the value 2, so whoever awaits this coroutine learns of a
    // failure from `done` alone. The shared pointer is taken by value, which keeps the number
    // alive while the task is suspended, even if the test function has returned.
    try {
        co_await std::move(task);
        *done = 1;
    } catch (...) {
        *done = 2;
    }
}
} // namespace OfficeWriteRetriesTest

// The workspace, its back end and the last editor the host built, made anew for each test function.
class OfficeWriteRetriesFixture : public QObject
{
protected:
    using RetryEditorKind = OfficeWriteRetriesTest::RetryEditorKind;
    using RetryEditor = OfficeWriteRetriesTest::RetryEditor;
    std::unique_ptr<WorkspaceFixture> m_fx;
    // Copied before the blank editors are plugged in and put back at teardown, so that one test's
    // plugs do not reach the next.
    WorkspaceExtensions m_savedExtensions;
    // Shared with the editor factory, which overwrites the whole value for each editor it builds:
    // a test sees the latest one only.
    std::shared_ptr<RetryEditor> m_editor;

    // Null until the workspace exists. host() and office() dereference it unchecked, so call them
    // only once setUpFixture() has finished waiting.
    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceEditorHost *host() const { return ws()->editorHost(); }
    // The module whose editor saves records of its kind.
    OfficeModule *office(int index) const { return ws()->module(index); }

    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    // A document of the sample back end made outside the editors, with one line.
    QString documentWithALine()
    {
        // The header goes first, because its reply carries the number that the line has to name.
        // An empty string is returned when either request fails; after a failed line, the header
        // already created is not removed here.
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer()}};
        const auto created =
            awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Create"), QString(), 0, header));
        // An answer without rows counts as a failure too: constFirst() below needs at least one
        // row.
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        const QString number = created.value->constFirst().value(QStringLiteral("Documento"));
        const auto line = awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Line.Create"), number, 0,
                                                    lineFields(number, QStringLiteral("3"))));
        return line.ok() ? number : QString();
    }
    QString customer() const
    {
        return scalar(QStringLiteral("SELECT code FROM entities WHERE company = 'x' AND code LIKE 'C%' ORDER BY code LIMIT 1"));
    }
    // Only the quantity varies between callers: 3 for the line of documentWithALine(), 2 or 5 for
    // the one write() sends. It therefore tells the lines apart in the back end.
    static Row lineFields(const QString &document, const QString &quantity)
    {
        return Row{{QStringLiteral("Documento"), document},
                   {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                   {QStringLiteral("Quantidade"), quantity},
                   {QStringLiteral("Preco"), QStringLiteral("0.80")},
                   {QStringLiteral("IVA"), QStringLiteral("INT")}};
    }

    // The user's write of `kind`, through the path its editor takes.
    // `edited`: as the clerk changed it after the first try (a field added or corrected).
    QCoro::Task<void> write(QString kind, QString document, bool edited = false)
    {
        // The strings are taken by value because they are still needed after the coroutine has
        // suspended. `document` matters to lines, payments and files only, and must then be the
        // number of an existing document.
        WorkspaceEditorHost *editors = host();
        if (kind == u"customer" || kind == u"supplier") {
            const bool supplier = kind == u"supplier";
            Row fields{{QStringLiteral("Tipo_Entidade"), supplier ? QStringLiteral("F") : QStringLiteral("C")},
                       {QStringLiteral("Nome"), supplier ? QStringLiteral("Fornecedora Lda") : QStringLiteral("Rita Lopes")},
                       {QStringLiteral("Contribuinte"), supplier ? QStringLiteral("501234560") : QStringLiteral("256789010")}};
            // The edited customer keeps its name and tax number and gains a field, as the edited
            // document does. Lines, items and categories change a value instead: a line's quantity
            // goes from 2 to 5.
            if (edited) {
                fields.insert(QStringLiteral("Email"), QStringLiteral("contas@exemplo.pt"));
            }
            co_await office(WorkspaceModules::entities)->save(std::move(fields), true);
        } else if (kind == u"document") {
            Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                       {QStringLiteral("Serie"), QStringLiteral("A")},
                       {QStringLiteral("Entidade"), customer()}};
            if (edited) {
                header.insert(QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã"));
            }
            co_await office(WorkspaceModules::documents)->save(std::move(header), true);
        } else if (kind == u"line") {
            // A line belongs to a document that already exists, so it goes through the host with
            // the document's number, not through a module's save(). Payments and files take the
            // same way.
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.Line.Create"), document,
                                      lineFields(document, edited ? QStringLiteral("5") : QStringLiteral("2")));
        } else if (kind == u"catalogue item") {
            const QString description = edited ? QStringLiteral("Chá verde biológico") : QStringLiteral("Chá verde");
            Row item{{QStringLiteral("Referencia"), QStringLiteral("CHA009")}, {QStringLiteral("Descricao"), description},
                     {QStringLiteral("Categoria"), QStringLiteral("CAF")},    {QStringLiteral("Preco_Venda"), QStringLiteral("1.10")},
                     {QStringLiteral("Activo"), QStringLiteral("1")},         {QStringLiteral("Servico"), QStringLiteral("1")}};
            co_await office(WorkspaceModules::catalog)->save(std::move(item), true);
        } else if (kind == u"category") {
            const QString description = edited ? QStringLiteral("Chás e infusões") : QStringLiteral("Chás");
            Row category{{QStringLiteral("Categoria"), QStringLiteral("CHA")}, {QStringLiteral("Descricao"), description},
                         {QStringLiteral("Ordem"), QStringLiteral("12")},      {QStringLiteral("Activo"), QStringLiteral("1")},
                         {QStringLiteral("POS"), QStringLiteral("1")}};
            co_await office(WorkspaceModules::categories)->save(std::move(category), true);
        } else if (kind == u"payment") {
            // `edited` changes nothing for payments and files: both tries are built from the same
            // fields.
            Row payment{{QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                        {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                        {QStringLiteral("Pagamento_Valor"), QStringLiteral("1.00")}};
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.Payment.Save"), document,
                                      std::move(payment));
        } else if (kind == u"file") {
            // The size sent is that of the raw bytes, not of the Base64 text. In UTF-8 the 30
            // characters make 31 bytes, as ç takes two, and the encoded content is 44 characters
            // long.
            const QByteArray bytes("Orçamento aceite por telefone.");
            Row file{{QStringLiteral("Documento"), document},
                     {QStringLiteral("Ficheiro_Nome"), QStringLiteral("nota.txt")},
                     {QStringLiteral("Ficheiro_Tipo"), QStringLiteral("text/plain")},
                     {QStringLiteral("Ficheiro_Descricao"), QStringLiteral("Nota")},
                     {QStringLiteral("Ficheiro_Tamanho"), QString::number(bytes.size())},
                     {QStringLiteral("Ficheiro_Conteudo"), QString::fromLatin1(bytes.toBase64())}};
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.File.Save"), document,
                                      std::move(file));
        } else {
            // Thrown inside the coroutine, so it surfaces where the task is awaited; under
            // trackRetry() a misspelt kind shows as 2.
            throw std::invalid_argument("unknown write kind");
        }
    }

    // Each test starts with an empty outbox, as a fresh machine would.
    static void emptyOutbox()
    {
        // The store is closed before its files go, as an open database could not be deleted on
        // some systems and would go on using the deleted file on others. The -wal and -shm files
        // are SQLite's companions and must go with the main one. A file that is not there only
        // makes remove() return false.
        const QString path = WriteOutbox::filePath();
        WriteOutbox::closeForTesting();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(path + suffix);
        }
        WriteOutbox::useFileForTesting(path);
    }
    QList<OutboxWrite> kept() const { return host()->outbox().all(); }

    void setUpFixture()
    {
        // Emptied before the workspace is built, so that it finds no writes left by an earlier
        // test.
        emptyOutbox();
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_savedExtensions = workspaceExtensions();
        // The host alone writes here: the editors are blank pages that keep what they were given.
        m_editor = std::make_shared<RetryEditor>();
        // The lambda holds its own reference to the record instead of going through `this`, so it
        // can be stored and called later.
        auto blank = [editor = m_editor](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
            *editor = RetryEditor{isNew, std::move(row), std::move(callbacks)};
            return new QWidget;
        };
        m_fx = std::make_unique<WorkspaceFixture>();
        // Plugged in before the sample opens, so the workspace has the blank editors from the
        // start.
        plugEveryRecordEditor(blank);
        m_fx->openSample(QStringLiteral("x"));
        // On a timeout this leaves setUpFixture() only, not the test, so a caller has to check
        // QTest::currentTestFailed() before it goes on.
        QTRY_VERIFY(ws() && !ws()->state()->loading);
    }

    void tearDownFixture()
    {
        // The workspace goes while its own extensions are still in place; only then are the saved
        // ones put back.
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        DeviceLocale::setForTesting(QString());
    }
};
