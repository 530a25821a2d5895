/*
 * Reads a chart description into labels, number columns and table rows. The helpers pick out the
 * usable objects and cells, chartNumber turns a cell into a plottable number, and read combines
 * them row by row. Unusable input gives an empty result or a zero instead of an exception.
 */
#include "assistant/jq_ai_chart_data.h"

#include "platform/data/json_text.h"
#include "platform/data/ordered_json.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// The pointers refer into `description`, so they hold only while it exists unchanged. Elements
// that are not objects are skipped.
QList<const OrderedJson *> jqAiChartObjects(const OrderedJson &description, const char *key)
{
    QList<const OrderedJson *> out;
    const auto found = description.find(key);
    if (found == description.end() || !found->is_array()) {
        return out;
    }
    for (const OrderedJson &element : *found) {
        if (element.is_object()) {
            out.append(&element);
        }
    }
    return out;
}

const OrderedJson *jqAiChartCell(const OrderedJson &row, const QString &key)
{
    const auto found = row.find(key.toStdString());
    return found == row.end() ? nullptr : &*found;
}

QString jqAiChartText(const OrderedJson *value)
{
    return value ? JsonText::of(*value).value_or(QString()) : QString();
}
} // namespace

double chartNumber(const OrderedJson *value)
{
    if (value && value->is_number()) {
        const double number = value->get<double>();
        // JSON numbers are taken as they are, without the separator rules below.
        return std::isfinite(number) ? number : 0.0;
    }
    static const QRegularExpression thousands(QStringLiteral("^\\-?\\d{1,3}(\\.\\d{3})+(,\\d+)?$"));
    QString text = jqAiChartText(value).trimmed();
    // Dots go only when they group by threes: "1.234,56" becomes 1234.56 and the text "1.234"
    // becomes 1234, while "1.5" stays 1.5 and "12,5" becomes 12.5. Text that is no number gives 0.
    if (thousands.match(text).hasMatch()) {
        text.remove(QLatin1Char('.'));
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

JqAiChartData JqAiChartData::read(const OrderedJson &description)
{
    JqAiChartData out;
    if (!description.is_object()) {
        return out;
    }
    const QList<const OrderedJson *> rows = jqAiChartObjects(description, "data");
    const QList<const OrderedJson *> series = jqAiChartObjects(description, "series");
    if (rows.isEmpty() || series.isEmpty()) {
        return out;
    }
    out.xKey = JsonText::member(description, "x_field").value_or(JsonText::member(description, "xField").value_or(QString()));
    out.type = JsonText::member(description, "type").value_or(QStringLiteral("line"));
    for (const OrderedJson *one : series) {
        const std::optional<QString> field = JsonText::member(*one, "field");
        const std::optional<QString> name = JsonText::member(*one, "name");
        // Field and name stand in for each other, so a series with just one of them still has a
        // key and a title.
        out.seriesKeys.append(field.value_or(name.value_or(QString())));
        out.seriesNames.append(name.value_or(field.value_or(QString())));
        // Adds one column per series, so that values and seriesKeys share their index in the loop
        // below.
        out.values.append(QList<double>());
    }
    for (const OrderedJson *row : rows) {
        const QString label = jqAiChartText(jqAiChartCell(*row, out.xKey));
        out.xLabels.append(label);
        QStringList cells{label};
        for (qsizetype i = 0; i < out.seriesKeys.size(); ++i) {
            const OrderedJson *cell = jqAiChartCell(*row, out.seriesKeys.at(i));
            // Appends even when the cell is missing, which keeps every column as long as xLabels;
            // the drawing then gets 0 while the table shows an empty cell.
            out.values[i].append(chartNumber(cell));
            cells.append(jqAiChartText(cell));
        }
        out.tableRows.append(cells);
    }
    return out;
}
