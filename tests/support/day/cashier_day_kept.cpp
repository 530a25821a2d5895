// The cashier's day meets what this computer keeps of a close: a whole close cut off with its
// question up and its sale rung again, an acknowledged partial close whose document never reads
// back, an outbox file that stops being a database, a data folder that cannot hold it.
#include "cashier_day.h"

#include "await_task.h"
#include "close_sale_workspace.h"

#include "core/client/write_outbox.h"
#include "core/texts/pos_text.h"
#include "platform/ui/snack_bar.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {

// As cashierWaitFor: turns the event loop, never sleeping between turns.
template <typename Done>
bool keptWaitFor(Done done, int ms)
{
    // The condition is tried before the deadline, so it runs at least once even with 0 ms, and one
    // that comes true in the last turn still counts as met.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        // processEvents leaves deleteLater objects alive when no event loop is running around it.
        // Sending these events here lets closed boxes and widgets really go away between turns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Finds a question by object name among the till's children. Hidden boxes are passed over, since
// one already answered may still be a child. A null till gives null, so callers can keep polling
// through a QPointer after the till is gone.
QMessageBox *keptVisibleBox(QWidget *till, const QString &name)
{
    if (!till) {
        return nullptr;
    }
    for (auto *box : till->findChildren<QMessageBox *>()) {
        if (box->isVisible() && box->objectName() == name) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

void CashierDayPlan::drawKeptFaults(QList<CashierSale> &day, quint32 seed)
{
    // A generator of its own keeps these draws from shifting those that made the sales. One number
    // is taken per sale whatever branch follows, so a sale's fault depends on the seed and its
    // index: 0 to 4 pick a fault if its conditions hold, 5 to 9 pick none.
    std::mt19937 kept(seed ^ 0x5bd1e995u);
    for (CashierSale &sale : day) {
        const quint32 drawn = kept() % 10;
        // The close faults meet a close that nothing else meets.
        const bool plain = sale.fault == CashierFault::none && sale.joinedTable.isEmpty() && !sale.copiesLast;
        if (drawn == 0 && plain && !sale.partialFirst) {
            // Only a sale closed whole qualifies, since the scenario loses the answer of the whole
            // close.
            sale.keptFault = KeptCloseFault::cancelledAndRungAgain;
        } else if (drawn == 1 && plain && !sale.paidWith.isEmpty() && sale.taps.size() > 1) {
            // Closing the first line apart needs a payment page and a second line to leave behind.
            // The flag is set here even if the day was drawn without it: a plain sale of two taps
            // paid "N" now closes in two parts.
            sale.keptFault = KeptCloseFault::partialReadBackFails;
            sale.partialFirst = true;
        } else if (drawn == 2) {
            // No test for a plain sale: the file is damaged before the sale opens, so this can
            // come together with a copy, a joined table or another fault.
            sale.keptFault = KeptCloseFault::outboxUnreadable;
        } else if (drawn == 3 && plain) {
            sale.keptFault = KeptCloseFault::outboxCannotKeep;
        } else if (drawn == 4 && plain && !sale.partialFirst) {
            sale.keptFault = KeptCloseFault::pageForAnswer;
        }
    }
}

const char *CashierDayPlan::keptFaultName(KeptCloseFault fault)
{
    switch (fault) {
    case KeptCloseFault::none:
        return "nothing kept goes wrong";
    case KeptCloseFault::cancelledAndRungAgain:
        return "the close's answer lost and the program stopped; 51 newer documents; stopped again with \"…já foi feito…\" "
               "up; what the table asks cancelled, the sale rung again and closed twice, \"Emitir outro\" cancelled";
    case KeptCloseFault::partialReadBackFails:
        return "the first line closed apart acknowledged, its document never read back";
    case KeptCloseFault::outboxUnreadable:
        return "the outbox file made unreadable before the sale";
    case KeptCloseFault::outboxCannotKeep:
        return "the data folder cannot hold the outbox during the sale";
    case KeptCloseFault::pageForAnswer:
        return "the close applied and a 200 HTML page back in place of its answer";
    }
    return "";
}

// Prepares the outbox for the sale's fault before its place is opened; the other kept faults need
// nothing here. Returns an empty text when ready, else the reason the day has to stop. What is
// done here is checked by afterOpen or undone by restoreOutbox.
QString CashierDay::beforeSale(const CashierSale &sale)
{
    if (sale.keptFault == KeptCloseFault::outboxUnreadable) {
        const QString path = WriteOutbox::filePath();
        // Closed before its files are touched, so that the next use has to open the damaged file
        // from disk instead of going on with an open connection.
        WriteOutbox::closeForTesting();
        // SQLite's side files must go too: with a write-ahead log left in place, SQLite could read
        // good pages from it and not notice the overwritten ones.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QFile file(path);
        // 8192 equal bytes lack the header SQLite looks for at the start of a database. Truncating
        // first leaves none of the old pages behind them.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray(8192, '\x5a')) != 8192) {
            return QStringLiteral("the outbox file could not be overwritten");
        }
        if (sale.place == CashierPlace::counter) {
            // The counter opens no table mid-day: the program is started again.
            std::unique_ptr<ClassicWorkspace> &counter = m_tills.at(std::size_t(CashierPlace::counter));
            // m_tills owns the workspace, so m_workspace is cleared first if it points to the one
            // about to be destroyed. A till of another place stays current.
            if (m_workspace == counter.get()) {
                m_workspace = nullptr;
            }
            counter.reset();
        }
    } else if (sale.keptFault == KeptCloseFault::outboxCannotKeep) {
        // The real path is saved before the switch; a filled m_outboxPath is also what tells
        // restoreOutbox that there is something to put back.
        m_outboxPath = WriteOutbox::filePath();
        // A plain file where the outbox's folder should be.
        const QString blocker = QFileInfo(m_outboxPath).absolutePath() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
            return QStringLiteral("the data folder could not be blocked");
        }
        // The new path runs through a plain file as if it were a folder, so neither the folder nor
        // the database can be created there, whatever rights the user has.
        WriteOutbox::useFileForTesting(blocker + QStringLiteral("/outbox.sqlite"));
    }
    return {};
}

// Checks, once the place is open, that the damage done in beforeSale was noticed. It passes
// through at once for the other faults. Returns an empty text or what went wrong.
QString CashierDay::afterOpen(const CashierSale &sale)
{
    if (sale.keptFault == KeptCloseFault::outboxUnreadable && m_workspace) {
        // Opened, the till has said it once; the outbox keeps again, the damaged file beside it.
        const QFileInfo file(WriteOutbox::filePath());
        const QStringList aside = file.dir().entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        if (aside.isEmpty()) {
            return QStringLiteral("the damaged outbox file was not moved aside");
        }
        // Compared with the till's own text for this key, so the check holds in whatever language
        // the till shows.
        if (SnackBar::currentText(m_workspace) != PosText::of(m_workspace).ui(QStringLiteral("keptClosesDamaged"))) {
            return QStringLiteral("the till did not say the outbox was damaged; it shows: %1")
                .arg(SnackBar::currentText(m_workspace));
        }
        // Showing the text must also have taken the notice. One still waiting here could be
        // announced a second time by a later till.
        if (!WriteOutbox::takeDamagedNotice().isEmpty()) {
            return QStringLiteral("the damaged outbox was left unsaid");
        }
        // Removed so that the next sale with this fault starts with no copy beside the outbox; an
        // old one would satisfy the check above by itself.
        for (const QString &name : aside) {
            QFile::remove(file.dir().filePath(name));
        }
    }
    return {};
}

void CashierDay::restoreOutbox()
{
    if (!m_outboxPath.isEmpty()) {
        // The exchange empties m_outboxPath while handing the path over, so a further call does
        // nothing until beforeSale blocks the folder again.
        WriteOutbox::useFileForTesting(std::exchange(m_outboxPath, QString()));
    }
}

// Plays the whole scenario on a sale already rung in m_workspace: the close loses its answer, the
// till is destroyed with its question up, other documents push this one back, and the reopened
// place must still name it. Then the sale is rung again and both attempts to close it are
// cancelled, so exactly one document remains. Each stage relies on what the one before left in the
// outbox and the database. Returns an empty text on success.
QString CashierDay::closeCutOffThenRungAgain(int index, const CashierSale &sale)
{
    m_paying->sale = sale;
    m_paying->partial = false;
    const bool quick = sale.paidWith.isEmpty();
    // A quick close passes no payment page, so what it should issue is taken from the ticket
    // before it runs: a total of 246 cents is recorded as 246 paid by "N". A missing total becomes
    // -1, which no real total equals.
    if (quick) {
        m_paying->lines = m_workspace->ticket().lines();
        m_paying->totalCents = m_workspace->ticket().totalCents().value_or(-1);
        m_paying->paid = {{QStringLiteral("N"), m_paying->totalCents}};
    }
    // Armed just before the close so that this call meets it: the back end issues the document,
    // and the till does not hear of it.
    m_backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::replyLost);
    QPointer<ClassicWorkspace> till = m_workspace;
    QCoro::Task<void> close = till->newClose()->run(QStringLiteral("0"), quick);
    // Waiting also ends if the close finishes without asking, so that failure is reported at once
    // instead of after the full time.
    const bool asked = keptWaitFor(
        [&] { return keptVisibleBox(till, QStringLiteral("issued-document-question")) || close.isReady(); },
        2 * m_options.waitMs);
    // Cleared before the result is judged, so a fault that was not used up cannot hit a later
    // close, even on the early return.
    m_backend.backend.clearFaults();
    if (!asked || close.isReady()) {
        return QStringLiteral("the close whose answer was lost never asked about its document; the screen says: %1")
            .arg(m_workspace->message().value_or(QString()));
    }
    // The program stops with the question up.
    m_workspace = nullptr;
    // Destroying the till takes its open question with it. Nobody has answered, so the kept close
    // stays unsettled for the next start.
    m_tills.at(std::size_t(sale.place)).reset();
    // The close's coroutine gets time to unwind before the outbox is closed beneath it.
    keptWaitFor([&] { return close.isReady(); }, m_options.waitMs);
    WriteOutbox::closeForTesting();

    // Other tills of the company issue more than fifty documents before the table opens again.
    QList<qint64> others;
    qint64 otherTicket = -1;
    {
        QSqlQuery insert(m_backend.sample->database());
        // Their sales are closed tickets of a place of their own, never one of this day's.
        insert.prepare(QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at) "
                                      "VALUES (?, 'other-till', 'FS', 'F', '2026-12-18 12:00:00')"));
        insert.addBindValue(m_backend.company);
        if (!insert.exec()) {
            return QStringLiteral("the other tills' sale could not be added: %1").arg(insert.lastError().text());
        }
        // Read before the next prepare, which would discard it. The documents below and
        // removeOthers both need this id.
        otherTicket = insert.lastInsertId().toLongLong();
        for (int i = 0; i < 51; ++i) {
            insert.prepare(QStringLiteral("INSERT INTO documents (company, ticket, document_type, series, number, issued_at, "
                                          "atcud, hash, qr, customer_name, customer_tax_id, email, net_cents, tax_cents, "
                                          "total_cents, payment_type, source_reference, reason, discount_cents) "
                                          "VALUES (?, ?, 'FS', 'Z', ?, '2026-12-18 12:00:00', 'X-1', ?, '', '', '', '', "
                                          "100, 23, 123, 'N', '', '', 0)"));
            insert.addBindValue(m_backend.company);
            insert.addBindValue(otherTicket);
            insert.addBindValue(9000 + i);
            // A signature as long as a real one: the till reads characters from it.
            insert.addBindValue(QString::number(9000 + i).repeated(16));
            if (!insert.exec()) {
                return QStringLiteral("the other tills' documents could not be added: %1").arg(insert.lastError().text());
            }
            others.append(insert.lastInsertId().toLongLong());
        }
    }
    // Takes copies of the ids, so it must be made after the loop has filled them. Rows go in the
    // order of their references: office copy, document, then the ticket that the documents name.
    const auto removeOthers = [this, others, otherTicket] {
        QSqlQuery remove(m_backend.sample->database());
        for (const qint64 id : others) {
            // The office's copy of each goes first: it names the document.
            remove.prepare(QStringLiteral("DELETE FROM office_documents WHERE pos_document = ?"));
            remove.addBindValue(id);
            remove.exec();
            remove.prepare(QStringLiteral("DELETE FROM documents WHERE id = ?"));
            remove.addBindValue(id);
            remove.exec();
        }
        remove.prepare(QStringLiteral("DELETE FROM tickets WHERE id = ?"));
        remove.addBindValue(otherTicket);
        remove.exec();
    };

    // Started again, the program stops once more while the table's open says "…já foi feito…".
    if (sale.place != CashierPlace::orderCard) {
        // This till stays outside m_tills and m_workspace, because it exists only to be stopped.
        // An order card skips this stage and goes straight to the last opening.
        std::unique_ptr<ClassicWorkspace> again = makeCloseWorkspace(m_backend, m_pages, terminalOf(sale.place));
        std::optional<QCoro::Task<void>> choosing;
        if (sale.place == CashierPlace::table) {
            ClassicWorkspace *started = again.get();
            // A table can be picked only once the till has loaded. The result is not looked at: if
            // loading fails, no question comes up and the check of its text below reports it.
            keptWaitFor([started] { return !started->isBusy() && !started->terminal().categories().isEmpty(); },
                        m_options.waitMs);
            // The answer is put in place first, as choosePosition asks for it.
            m_pages.answerPosition(sale.position);
            choosing = again->choosePosition();
        }
        QPointer<ClassicWorkspace> reopened = again.get();
        const bool toldAgain = keptWaitFor(
            [&] { return keptVisibleBox(reopened, QStringLiteral("issued-document-question")) != nullptr; }, m_options.waitMs);
        // The text is copied now because the reset below destroys the box. With no box it stays
        // empty and fails the "já foi feito" check.
        const QString first = toldAgain ? keptVisibleBox(reopened, QStringLiteral("issued-document-question"))->informativeText()
                                        : QString();
        again.reset();
        if (choosing) {
            keptWaitFor([&] { return choosing->isReady(); }, m_options.waitMs);
        }
        WriteOutbox::closeForTesting();
        if (!first.contains(QStringLiteral("já foi feito"))) {
            // The rows are taken out on this way out too, or later sales would meet documents that
            // are not the day's.
            removeOthers();
            return QStringLiteral("started again, the table's open did not say the lost close was issued; it said: %1")
                .arg(first);
        }
    }

    QString said;
    QString asking;
    // open does not return while its question waits for an answer, so a timer has to read and
    // cancel the box from inside the event loop.
    QTimer cancelling;
    cancelling.setInterval(5);
    // m_workspace is read afresh at each tick: it is null until open sets it, and keptVisibleBox
    // then finds nothing.
    QObject::connect(&cancelling, &QTimer::timeout, [&] {
        // Both kinds of question are cancelled so that open can end. The wrong kind,
        // "unanswered-close", is rejected afterwards through the name kept in asking.
        for (const QString &name : {QStringLiteral("issued-document"), QStringLiteral("unanswered-close")}) {
            if (QMessageBox *box = keptVisibleBox(m_workspace, name + QStringLiteral("-question"))) {
                // Read before the click, which may close the box.
                said = box->informativeText();
                asking = name;
                if (auto *cancel = box->findChild<QPushButton *>(name + QStringLiteral("-cancel"))) {
                    cancel->click();
                }
            }
        }
    });
    cancelling.start();
    const QString opened = open(sale.place, sale.position);
    cancelling.stop();
    // Done before the first return after open, and before the documents are counted below.
    removeOthers();
    if (!opened.isEmpty()) {
        return opened;
    }
    // Cancelling has to settle the kept close. If it stayed in the outbox, the next opening would
    // ask about the same document again.
    if (!PosCloseAttemptStore::outbox(m_backend.data()).all(PosCloseAttemptStore::wholeAction).isEmpty()) {
        return QStringLiteral("the close the cashier was told of stays kept");
    }
    // Issued with its answer lost: the table's open must say so before anything is rung again.
    static const QRegularExpression told(QStringLiteral("já foi feito: (\\S+ \\S+/\\d+), "));
    // From "já foi feito: FS A/12, " the capture is "FS A/12". It becomes the document's number
    // further down.
    const QRegularExpressionMatch document = told.match(said);
    if (asking != u"issued-document" || !document.hasMatch()) {
        return QStringLiteral("the table's open did not say the lost close was issued; it asked %1: %2")
            .arg(asking.isEmpty() ? QStringLiteral("nothing") : asking, said);
    }
    // The same sale rung again; told it is paid, the cashier takes the lines off and closes nothing.
    for (const CashierTap &tap : sale.taps) {
        // this-> is needed because the loop variable hides the method of the same name.
        if (QString failure = this->tap(tap); !failure.isEmpty()) {
            return failure;
        }
    }
    if (QString failure = completeTaps(sale); !failure.isEmpty()) {
        return QStringLiteral("rung again: %1").arg(failure);
    }
    // Closed twice, each time "Emitir outro documento?" cancelled: nothing is issued.
    const int documentsBefore = m_backend.issuedDocuments();
    // The second round shows that cancelling once does not use up the question: the sale must
    // still be held back the next time.
    for (int press = 0; press < 2; ++press) {
        QPointer<ClassicWorkspace> till = m_workspace;
        // Closed the quick way whatever paidWith says, so no payment page comes between the press
        // and the question.
        QCoro::Task<void> again = till->newClose()->run(QStringLiteral("0"), true);
        QString askedAgain;
        keptWaitFor(
            [&] {
                // The condition does two jobs at each turn: it cancels the question if it is up,
                // and it reports whether the close has ended. The wait's own result is dropped
                // because isReady is tested right after.
                if (QMessageBox *box = keptVisibleBox(till, QStringLiteral("issued-again-question"))) {
                    askedAgain = box->informativeText();
                    if (auto *cancel = box->findChild<QPushButton *>(QStringLiteral("issued-again-cancel"))) {
                        cancel->click();
                    }
                }
                return again.isReady();
            },
            2 * m_options.waitMs);
        if (!again.isReady() || !idle()) {
            return QStringLiteral("closing the sale rung again never ended");
        }
        if (m_backend.issuedDocuments() != documentsBefore) {
            return QStringLiteral("the sale told as issued was issued again on close %1 (asked: \"%2\")")
                .arg(press + 1)
                .arg(askedAgain);
        }
        // An unchanged count is not enough: a close that quietly did nothing would pass it, so the
        // question must have been seen as well.
        if (askedAgain.isEmpty()) {
            return QStringLiteral("closing the sale rung again asked nothing on close %1").arg(press + 1);
        }
    }
    // The lines must go, or the next sale at this place would start with them on its ticket.
    if (!awaitTask(m_workspace->ticket().removeAllLines()).ok() || !idle()) {
        return QStringLiteral("the sale rung again could not be taken off");
    }
    // The first close's document is the one this sale issued. Its number comes from the question's
    // text, as the close's own answer was lost.
    seenIssued(index, m_pages.calls().previews.size());
    m_lastNumber = document.captured(1);
    m_closes.last().printedNumber = m_lastNumber;
    return {};
}
