/*
 * Produces and compares change stamps, held as text to the second. A write takes its new stamp
 * from next(), and requireUnchanged() throws when the stamp sent back is no longer the stored one.
 */
#include "record_stamps.h"

#include "handler_context.h"

#include <QDateTime>

namespace RecordStamps {

QString next(const QString &previous)
{
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The trip through text drops the milliseconds, so the comparison below is between whole
    // seconds.
    QDateTime stamp = QDateTime::fromString(QDateTime::currentDateTime().toString(format), format);
    const QDateTime before = QDateTime::fromString(previous, format);
    // Covers a second write within the same second or a clock set back: after 10:00:05, a write at
    // 10:00:05 gets 10:00:06.
    if (before.isValid() && stamp <= before) {
        stamp = before.addSecs(1);
    }
    return stamp.toString(format);
}

void requireUnchanged(const QString &sent, const QString &stored)
{
    const QString stamp = sent.trimmed();
    if (!stamp.isEmpty() && stored != stamp) {
        throw HandlerError(QStringLiteral("Erro_Registo_Alterado"),
                           QStringLiteral("O registo foi alterado entretanto por outro utilizador: abra-o de novo."));
    }
}

} // namespace RecordStamps
