/*
 * Checks a run of sales against what the back end stored, by marking a starting point in begin()
 * and then judging in end() only what was added after it. begin() has to run before the first
 * sale, since its marks (highest document id, lines on open tickets, requests logged, report sums)
 * are what end() subtracts or skips. end() goes from single documents to request ids, open tickets
 * and the day report, and stops at the first mismatch. Lines are compared as sorted lists of text
 * keys and money as whole cents, so neither row order nor decimal rounding decides the result.
 */
#include "cashier_day_checks.h"

#include "await_task.h"

#include "pos/protocol/pos_service.h"
#include "pos/reports/pos_report_reader.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {
// Takes the text by value because remove and replace edit it in place. "1 234,50" becomes 1234.5.
// Empty or unreadable text gives 0, so a blank discount on the screen equals a stored 0.
double checkedNumber(QString text)
{
    return text.remove(u' ').replace(u',', u'.').toDouble();
}

// Both sides of a comparison must build their keys here, from numbers and not from screen text:
// "2,00" on the screen and 2.0 in the database then both give "A1 x2 -0%".
QString lineKey(const QString &reference, double quantity, double discount)
{
    return QStringLiteral("%1 x%2 -%3%").arg(reference).arg(quantity).arg(discount);
}

// A request's job as text: what a repeat of one request id must carry unchanged.
QString jobText(const SoapNode &node)
{
    // Walks the tree depth first, keeping the children's order, so a changed value or a reordered
    // child gives a different text. A node Job with a child Qty of 2 reads "Job={Qty=2}".
    QString text = node.name + u'=' + node.text;
    for (const SoapNode &child : node.children) {
        text += u'{' + jobText(child) + u'}';
    }
    return text;
}
} // namespace

// Only the reference is kept, so the back end must outlive this object.
CashierDayChecks::CashierDayChecks(CloseSaleBackend &backend)
    : m_backend(backend)
{
}

qint64 CashierDayChecks::scalar(const QString &sql)
{
    // Returns -1 when the query fails or has no row, which a count or an id mark cannot be
    // otherwise.
    QSqlQuery query(m_backend.sample->database());
    return query.exec(sql) && query.next() ? query.value(0).toLongLong() : -1;
}

QString CashierDayChecks::begin()
{
    // COALESCE turns the null maximum of an empty table into 0, so that every later document has
    // an id above the mark.
    m_lastDocument = scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM documents"));
    m_openLines = scalar(QStringLiteral("SELECT COUNT(*) FROM ticket_lines l JOIN tickets t ON t.id = l.ticket "
                                        "WHERE t.company = 'x' AND t.status = 'A'"));
    // The log's size now is the index of the first request made after this point; requestIds()
    // starts reading there.
    m_requests = m_backend.backend.requests().size();
    const std::optional<QHash<QString, qint64>> report = reportByPayment();
    if (!report) {
        return QStringLiteral("the day report could not be read");
    }
    m_report = *report;
    return {};
}

std::optional<CashierDayChecks::Finding> CashierDayChecks::end(const QList<CashierSale> &day,
                                                             const QList<CashierClose> &closes,
                                                             const QHash<int, QStringList> &copied)
{
    // Findings that belong to no single sale are put on the last one; an empty day gives -1.
    const int lastStep = int(day.size()) - 1;
    if (auto found = documents(day, closes, copied)) {
        return found;
    }
    if (auto found = requestIds(lastStep)) {
        return found;
    }
    if (auto found = openTickets(lastStep)) {
        return found;
    }
    return report(closes, lastStep);
}

// Pairs the stored documents with the closes by position: the first new document with the first
// close, and so on. The closes must therefore be in the order the documents were issued.
std::optional<CashierDayChecks::Finding> CashierDayChecks::documents(const QList<CashierSale> &day,
                                                                   const QList<CashierClose> &closes,
                                                                   const QHash<int, QStringList> &copied)
{
    const int lastStep = int(day.size()) - 1;
    QHash<int, QStringList> storedBySale;
    QSqlQuery documents(m_backend.sample->database());
    documents.prepare(QStringLiteral("SELECT d.id, d.ticket, d.tax_cents, d.total_cents, t.status FROM documents d "
                                     "JOIN tickets t ON t.id = d.ticket WHERE d.company = 'x' AND d.id > ? "
                                     "ORDER BY d.id"));
    documents.addBindValue(m_lastDocument);
    documents.exec();
    qsizetype number = 0;
    while (documents.next()) {
        // Tested before at(), which must not be called past the end of the list.
        if (number >= closes.size()) {
            return Finding{lastStep, QStringLiteral("a document was issued for no close the cashier saw (%1 seen)")
                                         .arg(closes.size())};
        }
        const CashierClose &seen = closes.at(number++);
        // Its lines, with their own discounts, are the ones the screen showed.
        QStringList shown;
        for (const LinhaPos &line : seen.lines) {
            // The line's own discount wins and the general one is used only when it is empty,
            // matching the COALESCE in the query below.
            shown.append(lineKey(line.referencia, checkedNumber(line.quantidade),
                                 checkedNumber(line.descontoLinha.isEmpty() ? line.desconto : line.descontoLinha)));
        }
        QSqlQuery lines(m_backend.sample->database());
        lines.prepare(QStringLiteral("SELECT reference, quantity, COALESCE(line_discount, discount) FROM ticket_lines "
                                     "WHERE ticket = ?"));
        lines.addBindValue(documents.value(1));
        lines.exec();
        QStringList stored;
        while (lines.next()) {
            stored.append(lineKey(lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toDouble()));
        }
        // A sale closed in parts has several documents, so its lines add up here for the check by
        // sale after the loop.
        storedBySale[seen.sale] += stored;
        // The query sets no row order, so both lists are sorted. Duplicates stay: a line stored
        // twice and shown once is still a mismatch.
        std::sort(shown.begin(), shown.end());
        std::sort(stored.begin(), stored.end());
        if (shown != stored) {
            return Finding{seen.sale, QStringLiteral("the document holds %1, the screen showed %2")
                                          .arg(stored.join(QStringLiteral(", ")), shown.join(QStringLiteral(", ")))};
        }
        const qint64 total = documents.value(3).toLongLong();
        qint64 paid = 0;
        // Split payments are summed first: 1000 in one type and 500 in another must match a total
        // of 1500.
        for (const qint64 cents : seen.paid) {
            paid += cents;
        }
        if (total != seen.totalCents || total != paid) {
            return Finding{seen.sale, QStringLiteral("the document's total is %1 cents, the screen showed %2 and %3 "
                                                     "were paid")
                                          .arg(total)
                                          .arg(seen.totalCents)
                                          .arg(paid)};
        }
        // Paper is compared only when the cashier was shown some.
        if (seen.printedTotalCents && *seen.printedTotalCents != total) {
            return Finding{seen.sale, QStringLiteral("the document's total is %1 cents, its paper showed %2")
                                          .arg(total)
                                          .arg(*seen.printedTotalCents)};
        }
        const qint64 taxes = documents.value(2).toLongLong();
        // The sum by rate is read whenever the printed tax is set, so whoever fills a CashierClose
        // must set the two together.
        if (seen.printedTaxCents && (*seen.printedTaxCents != taxes || *seen.printedRateTaxCents != taxes)) {
            return Finding{seen.sale, QStringLiteral("the document's taxes are %1 cents, its paper showed %2 and %3 "
                                                     "by rate")
                                          .arg(taxes)
                                          .arg(*seen.printedTaxCents)
                                          .arg(*seen.printedRateTaxCents)};
        }
        // Here too the copy's tax must be set whenever its total is.
        if (seen.copyTotalCents && (*seen.copyTotalCents != total || *seen.copyTaxCents != taxes)) {
            return Finding{seen.sale, QStringLiteral("the document's second copy shows %1 cents with %2 of taxes, the "
                                                     "document %3 with %4")
                                          .arg(*seen.copyTotalCents)
                                          .arg(*seen.copyTaxCents)
                                          .arg(total)
                                          .arg(taxes)};
        }
        if (documents.value(4).toString() == u"A") {
            return Finding{seen.sale, QStringLiteral("the ticket of a document issued is still open")};
        }
    }
    // More documents than closes already returned inside the loop, so a difference here means a
    // close without a stored document.
    if (number != closes.size()) {
        return Finding{lastStep, QStringLiteral("%1 documents were seen issued but %2 stored")
                                     .arg(closes.size())
                                     .arg(number)};
    }
    // Together a sale's documents hold what was tapped and what was copied, each line once.
    for (int sale = 0; sale < day.size(); ++sale) {
        // Copied lines arrive as finished text and must have the form lineKey() gives. A sale that
        // copied nothing yields an empty list.
        QStringList tapped = copied.value(sale);
        for (const CashierTap &tap : day.at(sale).allTaps()) {
            // Each tap counts as a line of its own: two taps of one article with quantity 1 do not
            // equal a single stored line with quantity 2.
            tapped.append(lineKey(tap.article, tap.quantity, tap.discount));
        }
        QStringList stored = storedBySale.value(sale);
        std::sort(tapped.begin(), tapped.end());
        std::sort(stored.begin(), stored.end());
        if (stored != tapped) {
            return Finding{sale, QStringLiteral("the sale's documents hold %1, it was tapped or copied %2")
                                     .arg(stored.join(QStringLiteral(", ")), tapped.join(QStringLiteral(", ")))};
        }
    }
    return std::nullopt;
}

std::optional<CashierDayChecks::Finding> CashierDayChecks::requestIds(int step)
{
    static const QStringList writes{QStringLiteral("POS.Insert"),        QStringLiteral("POS.Close"),
                                    QStringLiteral("POS.PartialClose"),  QStringLiteral("POS.Payment.Add"),
                                    QStringLiteral("POS.Payment.Clear"), QStringLiteral("POS.Discount"),
                                    QStringLiteral("POS.Copy"),          QStringLiteral("POS.JoinTables")};
    // Holds the first job seen under each request id; later requests with that id are compared
    // with it.
    QHash<QString, QString> carried;
    const QList<FakeBackend::Request> &requests = m_backend.backend.requests();
    for (qsizetype i = m_requests; i < requests.size(); ++i) {
        const FakeBackend::Request &request = requests.at(i);
        // Other actions and requests without an id are left out, as they say nothing about a
        // repeated write.
        if (!writes.contains(request.action) || request.comId.isEmpty()) {
            continue;
        }
        // The action is part of the text, so the same job sent under another action also counts as
        // a different write. A plain resend gives equal text and passes.
        const QString job = request.action + u'|' + jobText(request.job);
        const auto known = carried.constFind(request.comId);
        if (known == carried.cend()) {
            carried.insert(request.comId, job);
        } else if (*known != job) {
            return Finding{step, QStringLiteral("request id %1 was sent for two different writes (%2 and %3)")
                                         .arg(request.comId, known->section(u'|', 0, 0), request.action)};
        }
    }
    return std::nullopt;
}

std::optional<CashierDayChecks::Finding> CashierDayChecks::openTickets(int lastStep)
{
    // Must count exactly as begin() does, because only the difference matters: 3 lines before and
    // 5 now reports 2.
    const qint64 open = scalar(QStringLiteral("SELECT COUNT(*) FROM ticket_lines l JOIN tickets t ON t.id = l.ticket "
                                              "WHERE t.company = 'x' AND t.status = 'A'"));
    if (open != m_openLines) {
        return Finding{lastStep,
                       QStringLiteral("%1 lines of closed sales are on an open ticket").arg(open - m_openLines)};
    }
    return std::nullopt;
}

std::optional<QHash<QString, qint64>> CashierDayChecks::reportByPayment()
{
    const auto reply = awaitTask(PosService::getPosReport(m_backend.data(), QStringLiteral("2")));
    // Both the call and the value inside its reply must be present before the rows are parsed.
    if (!reply.ok() || !*reply.value) {
        return std::nullopt;
    }
    QHash<QString, qint64> totals;
    for (const PosReportRow &row : PosReportReader::parseRows(**reply.value)) {
        bool ok = false;
        const double value =
            QString(row.fields.value(QStringLiteral("Total"))).remove(u' ').replace(u',', u'.').toDouble(&ok);
        // One unreadable total discards the whole report, where checkedNumber() would have quietly
        // counted it as 0.
        if (!ok) {
            return std::nullopt;
        }
        // Rows with the same payment description add up. Rounding matters because 19.99 * 100
        // falls just below 1999 in floating point, and cutting it off would lose a cent.
        totals[row.fields.value(QStringLiteral("Descricao_Tipo_Pagamento"))] += qRound64(value * 100);
    }
    return totals;
}

std::optional<CashierDayChecks::Finding> CashierDayChecks::report(const QList<CashierClose> &closes, int lastStep)
{
    const std::optional<QHash<QString, qint64>> after = reportByPayment();
    if (!after) {
        return Finding{lastStep, QStringLiteral("the day report could not be read")};
    }
    // The report names its methods; the sums are compared method by method, in order of size.
    QList<qint64> reported;
    for (auto it = after->cbegin(); it != after->cend(); ++it) {
        // A method absent at the start counts from 0. One that went from 5000 to 6500 adds 1500,
        // and one that did not move is left out.
        if (const qint64 added = it.value() - m_report.value(it.key()); added != 0) {
            reported.append(added);
        }
    }
    QHash<QString, qint64> paidBy;
    for (const CashierClose &close : closes) {
        for (auto it = close.paid.cbegin(); it != close.paid.cend(); ++it) {
            // Summed by type over all closes first, since the report also gives one sum per
            // method.
            paidBy[it.key()] += it.value();
        }
    }
    QList<qint64> paid;
    for (const qint64 cents : std::as_const(paidBy)) {
        // Zero sums are dropped here as they are on the report's side, or the lists would differ
        // in length.
        if (cents != 0) {
            paid.append(cents);
        }
    }
    // The hashes iterate in no fixed order, so both lists are sorted: 1500 and 700 become [700,
    // 1500] on either side.
    std::sort(reported.begin(), reported.end());
    std::sort(paid.begin(), paid.end());
    if (reported != paid) {
        const auto text = [](const QList<qint64> &sums) {
            QStringList parts;
            for (const qint64 cents : sums) {
                parts.append(QString::number(cents));
            }
            return parts.join(QStringLiteral(", "));
        };
        return Finding{lastStep, QStringLiteral("the day report added [%1] cents by payment method, the documents were "
                                                "paid [%2]")
                                     .arg(text(reported), text(paid))};
    }
    return std::nullopt;
}
