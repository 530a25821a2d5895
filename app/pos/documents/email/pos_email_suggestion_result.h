#pragma once

#include "pos/documents/email/pos_email_candidate.h"

#include <QList>
#include <QMetaType>
#include <QString>

// What the recipient dialog offers: the candidates in source order, whether the
// document's tax id has a customer entity, and that tax id normalised.
struct PosEmailSuggestionResult
{
    QList<PosEmailCandidate> candidates;
    bool entityFound = false;
    QString vat;

    bool operator==(const PosEmailSuggestionResult &other) const = default;
};
Q_DECLARE_METATYPE(PosEmailSuggestionResult)
