#pragma once

// The office's side of a trading day: the test class, what the day saw of each step and the
// screens of the step under way, shared by its sections.
#include "assistant/ai_screen.h"
#include "core/client/write_outbox.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/shell/company_workspace.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "repair/agenda/agenda_editor.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "await_task.h"
#include "clerk_day_desk.h"
#include "clerk_day_plan.h"
#include "day_seeds.h"
#include "day_where.h"
#include "fake_plugins.h"
#include "test_wait.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QTest>

#include <chrono>
#include <memory>

// What the day saw of one step, for the checks at its end.
struct ClerkSeen
{
    int step = 0;
    QString action;
    QSet<QString> ids; // the request ids it was sent under
    int writes = 1;    // the records it makes: two for a second line after a lost one
};

// How a step ended for the clerk: the last try seen, or a write confirmed by a later screen.
struct ClerkStepEnd
{
    ClerkOutcome last;
    bool confirmedLater = false;
    // Records of the step's kind that another user made meanwhile, not the clerk.
    int byOthers = 0;
};

class TestClerkDay : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    quint32 m_seed = 0;
    QStringList m_schedule;
    bool m_replay = false;
    // The day's office, the service desk's own client, and what the day started from.
    std::unique_ptr<WorkspaceFixture> m_office;
    std::unique_ptr<QuenzorService> m_desk;
    const QStringList m_customers{QStringLiteral("C0001"), QStringLiteral("C0002")};
    qint64 m_lastDocument = 0;
    qint64 m_lastPayment = 0;
    QHash<QString, qint64> m_accountBefore;
    ClerkTargets m_targets;
    QList<ClerkSeen> m_seen;
    QSet<QString> m_othersIds; // request ids of writes another user made over the wire
    // The screens of the step under way that are not the workspace's.
    std::unique_ptr<KanbanScreenState> m_board;
    std::unique_ptr<AgendaEditor> m_agenda;
    std::unique_ptr<KivoContractDialog> m_form;
    std::unique_ptr<DebtReceiptView> m_debts;

    QString where(int step, const QString &what) const { return dayWhere(m_seed, m_schedule, step, what); }

    QSqlDatabase clerkDatabase() const { return m_office->backend.useSampleBackend().database(); }
    QString clerkScalar(const QString &sql) const { return clerkScalarIn(clerkDatabase(), sql); }
    int clerkApplied(const QSet<QString> &ids) const { return clerkAppliedIn(clerkDatabase(), ids); }

    QSet<QString> clerkKeptIds() const
    {
        return clerkKeptIdsIn(m_office->backend.url().toString(), m_office->sampleSession);
    }
    QStringList clerkKeptWrites() const
    {
        return clerkKeptWritesIn(m_office->backend.url().toString(), m_office->sampleSession);
    }
    QList<FakeBackend::Request> clerkRequests(const QString &action) const;

    // The day's start and end, and what may come between a lost write and its resend
    // (tst_clerk_day.cpp).
    QString beginDay();
    QString clerkEndsDay(int *step);
    bool clerkSignsInAgain();
    bool clerkReopens(ClerkWrite write, const ClerkTargets &targets);
    QString clerkMeanwhile(const DayClerkStep &step);

    // One step of the day (clerk_day_steps.cpp).
    QString clerkStep(int i, const DayClerkStep &step);
    bool clerkOpensForm(int i, ClerkWrite write);
    bool clerkOpensDebts();
    bool clerkOpensDesk(int i, ClerkWrite write);
    QString clerkTries(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore, ClerkStepEnd *end);
    QString clerkAddsSecondLine(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore,
                                ClerkStepEnd *end);
    QString clerkMoveAfterOtherChange(int i, const DayClerkStep &step, ClerkStepEnd *end);
    QString clerkLeavesUnanswered(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore);
    QSet<QString> clerkSentIds(const QString &action, qsizetype sentBefore) const;
    QString clerkChecksStep(int i, const DayClerkStep &step, const QString &action, int stored, qsizetype sentBefore,
                            const ClerkStepEnd &end);

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        m_fakes.install();
        // Each day starts on a machine with an empty outbox.
        WriteOutbox::clearForTesting();
    }
    void cleanup()
    {
        m_board.reset();
        m_agenda.reset();
        m_form.reset();
        m_debts.reset();
        m_desk.reset();
        m_office.reset();
        m_seen.clear();
        m_othersIds.clear();
        m_accountBefore.clear();
        QuenzorService::setDeadlineForTesting(std::nullopt);
    }

    // The day (tst_clerk_day.cpp).
    void clerkDay_data();
    void clerkDay();
};
