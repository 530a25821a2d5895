#pragma once

// Reply texts kept beside the point-of-sale tests, and the escaping the back end applies
// when it wraps a payload inside another element.

#include "pos_payload_forms.h"

#include <QFile>
#include <QString>
#include <QTest>

inline QString fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("pos/fixtures/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

// One function under both names, so that a test of either kind compiles beside the other.
using PosPayloadForms::escaped;
