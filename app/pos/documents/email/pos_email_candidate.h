#pragma once

#include <QMetaType>
#include <QString>

// One suggested recipient: the address as found (trimmed) and the caption of its source.
struct PosEmailCandidate
{
    QString email;
    QString source;

    bool operator==(const PosEmailCandidate &other) const = default;
};
Q_DECLARE_METATYPE(PosEmailCandidate)
