#pragma once

// Runs the cashier's day on the real sale workspace against the sample back end: opens the
// place of each sale (the counter, a table or an order card) on a workspace of its terminal
// kind, taps the tiles with their quantities and discounts, closes through the quick close or
// the payment page (split payments, a discount off the ticket, a line closed apart first) and
// meets the sale's fault as a cashier would: signing in again when the session ended, coming
// back to a sale left, tapping again what the ticket does not show, closing until the screen
// says the sale is done. Records every document the cashier saw issued, with what the screen
// showed and what was paid. The test and the memory bench drive the same code.

#include "cashier_day_plan.h"
#include "close_sale_backend.h"
#include "scripted_close_pages.h"

#include "core/settings/app_config_enums.h"
#include "pos/models/linha_pos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ClassicWorkspace;

// One document the cashier saw issued, as the screen showed it.
struct CashierClose
{
    int sale = 0;
    QList<LinhaPos> lines;
    qint64 totalCents = 0;
    QHash<QString, qint64> paid; // by payment type, split payments apart
    // The paper the cashier was shown for it, when shown: its taxes, its table of taxes by
    // rate summed, and its total.
    std::optional<qint64> printedTaxCents;
    std::optional<qint64> printedRateTaxCents;
    std::optional<qint64> printedTotalCents;
    std::optional<QString> printedNumber;
    // The second copy reopened from the history, when asked for.
    std::optional<qint64> copyTaxCents;
    std::optional<qint64> copyTotalCents;
};

class CashierDay
{
public:
    // What the payment page answers for the sale under way, and what it was shown and answered.
    struct Paying
    {
        CashierSale sale;
        bool partial = false;
        QStringList joinTickets; // joined on the page's next opening
        std::function<void()> asAnswered; // a fault met as the page answers, once
        QList<LinhaPos> lines;
        qint64 totalCents = 0;
        QHash<QString, qint64> paid;
    };

    struct Options
    {
        // A reply held this long is past the client's deadline (set by the caller).
        int pastDeadlineMs = 2000;
        int waitMs = 15000;
    };

    CashierDay(CloseSaleBackend &backend, Options options);
    ~CashierDay();
    CashierDay(const CashierDay &) = delete;
    CashierDay &operator=(const CashierDay &) = delete;

    // Opens the counter and empties its ticket; the failure, or nothing.
    QString start();
    // The codes of the article tiles on the sale screen.
    QStringList articles() const { return m_articles; }
    // One sale from its opening to the close the cashier saw; the failure, or nothing.
    QString runSale(int index, const CashierSale &sale);
    const QList<CashierClose> &closes() const { return m_closes; }
    // The lines each sale copied from an earlier document, as the ticket showed them, by sale.
    const QHash<int, QStringList> &copied() const { return m_copied; }
    // Forgets the closes seen and what the pages were given: a long day keeps no history.
    void forgetHistory();
    ClassicWorkspace *workspace() const { return m_workspace; }

private:

    QString open(CashierPlace place, const QString &position);
    QString tap(const CashierTap &tap);
    // Taps what the plan has and the ticket does not show; fails on a line tapped once and shown
    // twice. `copied`: the lines copied into the ticket before the taps.
    QString completeTaps(const CashierSale &sale, const QStringList &copied = {});
    // Copies the day's last document into the ticket through "Copiar", asking again while the
    // screen says it failed; the failure, or nothing.
    QString copyLast(int index, const CashierSale &sale);
    void tapCommand(const QString &key);
    QString close(int index, const CashierSale &sale);
    QString closeOnce(const CashierSale &sale, bool partial, bool twice);
    // The kept-close faults (cashier_day_kept.cpp): met before the sale's place opens, checked
    // once it opened, and the outbox put back after the sale.
    QString beforeSale(const CashierSale &sale);
    QString afterOpen(const CashierSale &sale);
    void restoreOutbox();
    // The whole close cut off with its question up, the till started again, what it asks
    // cancelled, the same sale rung again; the failure, or nothing.
    QString closeCutOffThenRungAgain(int index, const CashierSale &sale);
    // Records the document just seen issued, with the paper shown for it when `previews` grew.
    void seenIssued(int index, qsizetype previews);
    // Reopens the last document from the history; the failure, or nothing.
    QString secondCopy();
    void signInAgain();
    void expireSession();
    bool idle() const;
    static PosTerminal terminalOf(CashierPlace place);

    CloseSaleBackend &m_backend;
    Options m_options;
    ScriptedClosePages m_pages;
    std::shared_ptr<Paying> m_paying;
    // One till of each kind, made when first needed; the one in use is shown.
    std::array<std::unique_ptr<ClassicWorkspace>, 3> m_tills;
    ClassicWorkspace *m_workspace = nullptr;
    CashierPlace m_place = CashierPlace::counter;
    QString m_position;
    QStringList m_articles;
    QList<CashierClose> m_closes;
    QHash<int, QStringList> m_copied;
    // The last document seen issued: its lines and the number its paper showed.
    QStringList m_lastLines;
    QString m_lastNumber;
    // Where the outbox lived before a fault moved it; empty when it did not.
    QString m_outboxPath;
};
