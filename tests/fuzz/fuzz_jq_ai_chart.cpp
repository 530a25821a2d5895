// An answer's chart description: JSON text read as a line of the assistant, then the chart's
// reading and the geometry of its drawing.
#include "fuzz_input.h"

#include "assistant/client/jq_ai_response.h"
#include "assistant/jq_ai_chart_data.h"
#include "assistant/jq_ai_chart_geometry.h"
#include "platform/data/ordered_json.h"

#include <cmath>

// Decodes the text as one assistant line, reads a chart from it and lays the chart out at two
// sizes. The chart's lists are tied together by position, so their lengths are checked before the
// geometry is built from them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<OrderedJson> line = JqAiResponse::decodeLine(FuzzInput::text(data, size));
    if (!line) {
        return 0;
    }
    // The description may stand under "chart_spec" or be the line itself; taking both lets plain
    // chart JSON reach the reader without the wrapper.
    const auto spec = line->find("chart_spec");
    const JqAiChartData chart = JqAiChartData::read(spec != line->end() ? *spec : *line);
    FuzzInput::require(chart.values.size() == chart.seriesKeys.size(), "one list of values per series");
    for (const QList<double> &series : chart.values) {
        FuzzInput::require(series.size() == chart.xLabels.size(), "one value per row");
        for (double v : series) {
            FuzzInput::require(std::isfinite(v), "values are finite");
        }
    }
    FuzzInput::require(chart.tableRows.size() == chart.xLabels.size(), "one table row per data row");
    // The same chart is laid out wide and very narrow, since little width is where a size could
    // turn negative.
    for (const QSizeF drawing : {QSizeF(600, 280), QSizeF(40, 280)}) {
        const JqAiChartGeometry geometry = JqAiChartGeometry::of(chart.type, chart.xLabels, chart.values, drawing);
        for (const JqAiChartGeometry::Bar &bar : geometry.bars) {
            FuzzInput::require(bar.rect.height() >= 0, "bars have a height");
        }
        for (const JqAiChartGeometry::Slice &slice : geometry.slices) {
            FuzzInput::require(slice.sweep >= 0 && slice.radius <= geometry.radius, "slices stay in the circle");
        }
    }
    return 0;
}
