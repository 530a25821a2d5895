#pragma once

// A main window with a navigator, a stand-in sign-in page at the bottom and the company
// frame pushed over it against the fake back end, as the sign-in screen leaves it.

#include "fake_backend.h"

#include "core/client/quenzor_session.h"
#include "platform/data/row.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CompanyWorkspace;
class Navigator;
class WorkspaceScreen;

struct WorkspaceFixture
{
    WorkspaceFixture();
    ~WorkspaceFixture();

    static Row sessionRow(const QString &company, const QString &guid, const QString &language);
    static QuenzorSession session(const QString &company, const QString &guid, const QString &language);

    // Pushes the frame for `sessions` (its route stays awaited until popped).
    CompanyWorkspace *open(QList<QuenzorSession> sessions);
    // Signs in as the sample user to the in-process sample back end (companies "x" and
    // "LOJA2") and pushes the frame with `company` first; its session is then `sampleSession`.
    CompanyWorkspace *openSample(const QString &company = QStringLiteral("x"));
    WorkspaceScreen *workspace() const;
    QList<QWidget *> routes() const;
    // Requests of `action` received so far.
    int sent(const QString &action) const;

    FakeBackend backend;
    QNetworkAccessManager client;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<QWidget> signIn;
    QPointer<CompanyWorkspace> frame;
    QuenzorSession sampleSession;
};
