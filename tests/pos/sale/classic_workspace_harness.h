#pragma once

// A classic sale workspace against the sample back end's point-of-sale handlers, with knobs
// on the timing of article writes and ticket reads.

#include "core/texts/pos_locale_controller.h"
#include "pos/sale/classic_workspace.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "sample_sale.h"
#include "scripted_workspace_pages.h"

#include <QElapsedTimer>

#include <memory>

inline QByteArray element(const QString &name, const QString &value)
{
    return "<" + name.toUtf8() + ">" + FakeBackend::escape(value) + "</" + name.toUtf8() + ">";
}

// The sample back end's point-of-sale handlers, wrapped for knobs: the arrival times of the
// article writes and ticket reads, and a delay on every write.
struct SaleBackend
{
    FakeBackend backend;
    SampleBackend *sample;
    QString company;
    QString session;
    QStringList inserted; // references the back end took, in arrival order
    QList<qint64> insertArrivals;
    QList<qint64> ticketReads;
    QElapsedTimer clock;
    int insertDelayMs = 0;

    explicit SaleBackend(const QString &companyCode = QStringLiteral("x"))
        : sample(&backend.useSampleBackend())
        , company(companyCode)
        , session(backend.sampleSession(companyCode))
    {
        clock.start();
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Insert"), [this](const FakeBackend::Request &request) {
            insertArrivals.append(clock.elapsed());
            FakeBackend::Reply reply = sample->handle(request);
            if (reply.status == 200 && !reply.body.contains("Erro")) {
                inserted.append(PosBackendFixture::requestFields(request).value(QStringLiteral("Reference")));
            }
            reply.delayMs = insertDelayMs;
            return reply;
        });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [this](const FakeBackend::Request &request) {
            if (PosBackendFixture::requestFields(request).value(QStringLiteral("Query")).startsWith(u'-')) {
                ticketReads.append(clock.elapsed());
            }
            return sample->handle(request);
        });
    }

    // A blank POS.Config: a shape the back end never gives.
    void blankConfig()
    {
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Config"), [](const FakeBackend::Request &) {
            return FakeBackend::Reply{200, QByteArray(), "text/xml; charset=utf-8"};
        });
    }

    GlobalData data() const { return SampleSale::dataFor(backend, company, session); }

    QStringList actions() const
    {
        QStringList list;
        for (const FakeBackend::Request &request : backend.requests()) {
            list << request.action;
        }
        return list;
    }
};

inline ClassicArticle article(const QString &code)
{
    return {code, code, QStringLiteral("10"), std::nullopt};
}

// What each test class of the workspace keeps: the plugins faked, and a workspace shown at
// the sale screen's size.
struct ClassicWorkspaceFixture
{
    FakePlugins fakes;

    static std::unique_ptr<ClassicWorkspace> make(SaleBackend &sale, PosTerminal terminal,
                                                  ClassicWorkspacePages pages = ScriptedWorkspacePages().pages())
    {
        auto workspace = std::make_unique<ClassicWorkspace>(ClassicWorkspaceInputs{sale.data(), terminal, {}, {}, pages, {}});
        workspace->resize(970, 600);
        workspace->show();
        return workspace;
    }

    // Each test starts from stored settings and the configured language cleared.
    void reset()
    {
        resetPosTestEnvironment(fakes);
        PosLocaleController::useConfiguredCode(std::nullopt);
    }
};
