/*
 * Holds the rules that turn reply rows into what the home page shows: which rows belong to a
 * chart, how wide the grids are, and how a value becomes a text, a bar height or a colour. The
 * functions keep no state besides the constant chart list, so they can be called in any order.
 * Both chartScale() and the painted bars read numbers through numericValue(), which keeps them in
 * agreement.
 */
#include "office/home/home_dashboard_layout.h"

#include "core/numbers/office_number.h"

#include <cmath>

namespace HomeDashboardLayout {

namespace {
const QColor kBlue(0x1F, 0x4E, 0x79);
const QColor kRed(0xC2, 0x41, 0x4B);
const QColor kGreen(0x16, 0x86, 0x5B);
const QColor kAmber(0xD9, 0x77, 0x06);
const QColor kViolet(0x6D, 0x5B, 0xD0);
} // namespace

const QList<Chart> &charts()
{
    // The codes are matched exactly against a row's "Codigo" in chartPoints(). The list is built
    // on the first call and lives on, so the returned reference stays valid.
    static const QList<Chart> all{
        {QStringLiteral("VendasMensaisData"), QStringLiteral("Vendas mensais"), kBlue},
        {QStringLiteral("DividasMensaisData"), QStringLiteral("Faturas em dívida"), kRed},
        {QStringLiteral("ClientesNovosData"), QStringLiteral("Entidades novas"), kGreen},
    };
    return all;
}

int cardColumns(int width)
{
    if (width >= 850) {
        return 5;
    }
    if (width >= 580) {
        return 3;
    }
    if (width >= 330) {
        return 2;
    }
    return 1;
}

bool chartsSideBySide(int width)
{
    return width > 800;
}

bool isChartRow(const Row &row)
{
    return row.value(QStringLiteral("Tipo")) == QLatin1String("Grafico");
}

Rows chartPoints(const Rows &rows, const QString &code)
{
    Rows points;
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Codigo")) == code) {
            points.append(row);
        }
    }
    return points;
}

double numericValue(const Row &row)
{
    // The text must pass parsePoint() before it is converted; anything else, an empty value
    // included, counts as 0.
    const QString text = row.value(QStringLiteral("Valor")).trimmed();
    return OfficeNumber::parsePoint(text) ? text.toDouble() : 0.0;
}

double chartScale(const Rows &points)
{
    double scale = 0;
    for (const Row &row : points) {
        scale = std::max(scale, std::abs(numericValue(row)));
    }
    return scale;
}

double barHeight(double value, double scale)
{
    // A value of -50 on a scale of 200 gives 32.5 px; the sign is dropped here and the caller
    // chooses the side of the axis.
    return scale == 0 ? 2.0 : std::abs(value) * 130.0 / scale;
}

QString value(const Row &row)
{
    const QString raw = row.value(QStringLiteral("Valor"));
    if (raw.isEmpty()) {
        return QStringLiteral("—");
    }
    const QString unit = row.value(QStringLiteral("Unidade"));
    // The trim removes the blank left at the end when there is no unit.
    return (OfficeNumber::homeNumber(raw, !unit.isEmpty()) + QLatin1Char(' ') + unit).trimmed();
}

QColor color(const QString &group)
{
    if (group == QLatin1String("debt") || group == QLatin1String("credit") || group == QLatin1String("debtChart")) {
        return kRed;
    }
    if (group == QLatin1String("sales") || group == QLatin1String("entitiesChart")) {
        return kGreen;
    }
    if (group == QLatin1String("warn")) {
        return kAmber;
    }
    if (group == QLatin1String("work")) {
        return kViolet;
    }
    // A group not named above, or an empty one, falls back to blue.
    return kBlue;
}

} // namespace HomeDashboardLayout
