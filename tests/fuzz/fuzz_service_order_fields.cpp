// The service-order sheet's readers of back-end and typed text: the unlock pattern, the
// date display and the typed date, the tax id and the merge of found repairs.
#include "fuzz_input.h"

#include "repair/order/service_order_draft.h"

#include <QSet>

// The same text goes to each reader in turn, so one input tries them all. The readers must accept
// any text without throwing, since nothing here catches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);

    const QList<int> dots = ServiceOrderDraft::patternPoints(text);
    FuzzInput::require(dots.size() <= 9, "a pattern has at most nine dots");
    FuzzInput::require(QSet<int>(dots.begin(), dots.end()).size() == dots.size(), "no dot twice");
    for (int dot : dots) {
        FuzzInput::require(dot >= 1 && dot <= 9, "dots are numbered 1 to 9");
    }

    const QString shown = ServiceOrderDraft::displayDate(text);
    // Only the length and the two slashes are checked, as in 31/12/2024. Text that is not a date
    // has to come back untouched.
    FuzzInput::require(shown == text || (shown.size() == 10 && shown.at(2) == u'/' && shown.at(5) == u'/'),
                       "a date is shown as day/month/year, anything else unchanged");
    if (const std::optional<QDate> date = ServiceOrderDraft::readDate(text)) {
        FuzzInput::require(date->isValid(), "a read date is a real day");
    }

    const QString nif = ServiceOrderDraft::normalizeNif(text);
    FuzzInput::require(ServiceOrderDraft::normalizeNif(nif) == nif, "a normalised tax id stays the same");

    Rows rows;
    // A line gives one row: "12;Ana;x" becomes Reparacao "12" and Entidade "Ana", and the third
    // part is dropped. A line without a semicolon still gives a row, because value(1) is then an
    // empty string.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(';'));
        rows.append(Row{{QStringLiteral("Reparacao"), parts.value(0)}, {QStringLiteral("Entidade"), parts.value(1)}});
    }
    ServiceOrderSearchMerge merge(QStringLiteral("x"));
    merge.add(QStringLiteral("C1"), rows);
    const Rows found = merge.result();
    QSet<QString> keys;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString key = ServiceOrderDraft::repairKey(found.at(i));
        FuzzInput::require(!key.isEmpty() && !keys.contains(key), "one entry per repair");
        keys.insert(key);
        if (i > 0) {
            // Equal numbers are allowed because toLongLong gives 0 for a key that is no number or
            // too large, so two different keys can compare equal here.
            FuzzInput::require(ServiceOrderDraft::repairKey(found.at(i - 1)).toLongLong() >= key.toLongLong(),
                               "highest repair first");
        }
        (void)ServiceOrderDraft::foundLine(found.at(i));
    }
    return 0;
}
