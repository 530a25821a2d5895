/*
 * Filters addresses into a list kept in the order of adding, so the source added first decides the
 * caption. The lower-cased form of each entry goes into a set beside the list, against which later
 * additions are checked.
 */
#include "pos/documents/email/email_candidate_collector.h"

#include "pos/documents/email/pos_email_addresses.h"

void EmailCandidateCollector::add(const QString &address, const QString &caption)
{
    const QString trimmed = address.trimmed();
    if (!PosEmailAddresses::isValidEmailAddress(trimmed)) {
        return;
    }
    const QString key = trimmed.toLower();
    if (m_seen.contains(key)) {
        return;
    }
    m_seen.insert(key);
    m_candidates.append(PosEmailCandidate{trimmed, caption});
}

void EmailCandidateCollector::addAll(const QStringList &addresses, const QString &caption)
{
    for (const QString &address : addresses) {
        add(address, caption);
    }
}
