#pragma once

#include "platform/app_export.h"
#include "pos/documents/email/pos_email_candidate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Gathers valid addresses once each (ignoring case), with the caption and written form
// of their first source.
class APP_EXPORT EmailCandidateCollector
{
public:
    void add(const QString &address, const QString &caption);
    void addAll(const QStringList &addresses, const QString &caption);
    const QList<PosEmailCandidate> &candidates() const { return m_candidates; }

private:
    QList<PosEmailCandidate> m_candidates;
    QSet<QString> m_seen;
};
