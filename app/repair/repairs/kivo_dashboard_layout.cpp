/*
 * Pure functions that turn a page width into layout measures and raw indicator or activity texts
 * into what is displayed. They keep no state, and the current time is passed in, so results depend
 * on the arguments alone.
 */
#include "repair/repairs/kivo_dashboard_layout.h"

namespace KivoDashboardLayout {

int cardColumns(int width)
{
    return width > 1100 ? 4 : width > 650 ? 2 : 1;
}

int sideMargin(int width)
{
    return width > 1100 ? 34 : width > 650 ? 22 : 16;
}

int cardWidth(int width)
{
    const int columns = cardColumns(width);
    // At width 700: 700 - 44 - 22 = 634, so two cards of 317. Very small widths make this
    // negative, hence the floor of 0.
    const int room = width - 2 * sideMargin(width) - cardGap * (columns - 1);
    return qMax(0, room / columns);
}

bool showsGreeting(int width)
{
    return width > 650;
}

bool twoColumns(int width)
{
    return width > 1100;
}

bool summarySideBySide(int innerWidth)
{
    return innerWidth >= 450;
}

QString value(const Row &indicators, const QString &key)
{
    return indicators.contains(key) ? indicators.value(key) : QStringLiteral("—");
}

double ringFill(const Row &indicators)
{
    bool ok = false;
    const double percent = indicators.value(QStringLiteral("TaxaConclusao")).toDouble(&ok);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!ok || !(percent > 0)) {
        return 0;
    }
    return qMin(percent / 100.0, 1.0);
}

QString activityKind(const QString &type)
{
    if (type == u"ordem") {
        return QStringLiteral("Ordem");
    }
    if (type == u"cliente") {
        return QStringLiteral("Cliente");
    }
    return QStringLiteral("Artigo");
}

QString dateText(const QString &text, const QDateTime &now)
{
    QString iso = text.trimmed();
    // Turns "date time" into the ISO form with "T" before parsing.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) {
        iso[10] = QLatin1Char('T');
    }
    QDateTime moment;
    if (iso.size() == 10) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (day.isValid()) {
            // A bare date counts as midnight, so today's shows as "Hoje, 00:00".
            moment = QDateTime(day, QTime(0, 0));
        }
    } else {
        moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!moment.isValid()) {
            moment = QDateTime::fromString(iso, Qt::ISODate);
        }
        // Converted before the day is compared, since a UTC evening can already be tomorrow
        // locally.
        if (moment.isValid() && moment.timeSpec() != Qt::LocalTime) {
            moment = moment.toLocalTime();
        }
    }
    if (!moment.isValid()) {
        return text;
    }
    // Counts calendar days, not 24-hour spans: 23:50 seen at 00:10 is "Ontem". Future days are
    // negative and get the full date.
    const qint64 days = moment.date().daysTo(now.date());
    const QString time = moment.toString(QStringLiteral("HH:mm"));
    if (days == 0) {
        return QStringLiteral("Hoje, ") + time;
    }
    if (days == 1) {
        return QStringLiteral("Ontem, ") + time;
    }
    return moment.toString(QStringLiteral("dd/MM/yyyy, HH:mm"));
}

} // namespace KivoDashboardLayout
