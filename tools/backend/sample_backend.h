#pragma once

// The sample back end: every registered action over one SQLite store. Each request runs in
// one transaction; a write carrying a ComId is applied once and a repeat gets the stored
// reply; an unknown action gets the error row naming it; a malformed request a SOAP fault.
// Used by the kivo_local_backend program and, in-process, by the tests' fake.

#include "backend_store.h"
#include "handler_registry.h"
#include "pos_payload_form.h"
#include "soap_reply.h"
#include "soap_request.h"

#include <QString>

#include <functional>
#include <optional>

class SampleBackend
{
public:
    // A session unused this long has ended.
    static constexpr int sessionIdleSeconds = 24 * 60 * 60;

    // Every area's actions by default; tests may pass a registry of their own.
    explicit SampleBackend(HandlerRegistry registry = HandlerRegistry::sampleBackend());

    // Opens (creating and seeding when new) the database at `path`; see BackendStore::open.
    bool open(const QString &path, bool reset = false);
    // A new database starts as a copy of `path` when that file was seeded by exactly the same
    // migrations: copying is far quicker than seeding again. Empty turns it off.
    static void setSeedTemplate(const QString &path);
    static QString seedTemplate();
    const QString &errorString() const { return m_store.errorString(); }
    QSqlDatabase database() const { return m_store.database(); }
    const HandlerRegistry &registry() const { return m_registry; }

    SoapReply handle(const SoapRequest &request);

    // The form of the payload of every report (Pos.Report) from now on; plain by default.
    void setReportForm(PosPayloadForm::Form form) { m_reportForm = form; }

    // Receives one line per unknown action and per failed request; stderr by default.
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    // The error reply of `operation`: a row with Erro, Erro_Texto and Codigo_Erro.
    static SoapReply errorReply(const QString &operation, const QString &code, const QString &text);
    // The refusal of a service too busy to take a request: nothing was applied, it may be sent again.
    static SoapReply busyReply(const QString &operation);

private:
    QList<HandlerRegistry::Migration> migrations() const;
    SoapReply dispatch(const SoapRequest &request, const HandlerRegistry::Entry &entry);
    std::optional<SessionInfo> sessionFor(const QString &id) const;

    HandlerRegistry m_registry;
    BackendStore m_store;
    std::function<void(const QString &)> m_log;
    PosPayloadForm::Form m_reportForm = PosPayloadForm::Form::Plain;
};
