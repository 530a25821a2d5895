#pragma once

// The document editor's world in a test: the sample back end in-process, signed in to one
// company, and editor callbacks bound to a real client as the workspace binds them. Tests
// script replies only for faults and for shapes the sample never gives.

#include "fake_backend.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "office/shell/workspace_extensions.h"
#include "platform/data/row.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct DocumentEditorFixture
{
    explicit DocumentEditorFixture(const QString &company = QStringLiteral("x"));

    // lookup and execute as the workspace gives them to the editor.
    WorkspaceEditorCallbacks callbacks();
    // The same with the save of an existing document: "Document.Update", then its read.
    WorkspaceEditorCallbacks savingCallbacks();
    // The row the workspace opens document `number` with: its list row merged with its read.
    Row openedRow(const QString &number);
    // The open invoice of Ana Martins (C0001) with three lines.
    QString openInvoice() const;
    // A stored document of the company that `where` picks (SQL over office_documents).
    QString documentWhere(const QString &where) const;
    // The first value `sql` reads from the sample's database; "<none>" when it reads none.
    QString scalar(const QString &sql) const;
    // The JQ actions received since the last clear, in order.
    QStringList actions() const;
    // How many requests of `action` were received since the last clear.
    int sent(const QString &action) const;
    // Answers every later request of `action` with `rows` in place of the sample.
    void script(const QString &action, const Rows &rows);
    // Holds every later reply of `action` ("" for all) until released; stopHolding() lets
    // the sample answer again.
    void hold(const QString &action = QString());
    void stopHolding();
    // Answers the held replies with `rows`.
    void release(const Rows &rows = {});

    FakeBackend backend;
    SampleBackend *sample = nullptr;
    QNetworkAccessManager client;
    QuenzorService service;
    QuenzorSession session;

private:
    struct Holding
    {
        bool all = false;
        QSet<QString> actions;
    };
    std::shared_ptr<Holding> m_holding = std::make_shared<Holding>();
};
