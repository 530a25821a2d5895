/*
 * Sorts the lines of a streamed answer into progress texts and a final candidate. Each line is
 * also kept in m_buffer as it came, so that response can read the whole text again, for example
 * JSON spread over several lines, when no single line was final.
 */
#include "assistant/client/jq_ai_stream_reader.h"

#include "platform/data/ordered_json.h"

// Defined here because the header only declares OrderedJson, and destroying the unique_ptr needs
// the full type.
JqAiStreamReader::JqAiStreamReader() = default;
JqAiStreamReader::~JqAiStreamReader() = default;
JqAiStreamReader::JqAiStreamReader(JqAiStreamReader &&) noexcept = default;
JqAiStreamReader &JqAiStreamReader::operator=(JqAiStreamReader &&) noexcept = default;

std::optional<QString> JqAiStreamReader::readLine(const QString &line)
{
    m_buffer += line;
    m_buffer += QLatin1Char('\n');
    const QString content = JqAiResponse::withoutDataPrefix(line.trimmed());
    if (content.isEmpty() || content == QLatin1String("[DONE]")) {
        return std::nullopt;
    }
    std::optional<OrderedJson> decoded = JqAiResponse::decodeLine(content);
    if (!decoded) {
        return std::nullopt;
    }
    // A missing "fim" counts as final; a later final line replaces this one.
    if (JqAiResponse::textOf(*decoded, "fim") != QStringLiteral("0")) {
        m_final = std::make_unique<OrderedJson>(std::move(*decoded));
        return std::nullopt;
    }
    QString progress = JqAiResponse::textFrom(*decoded);
    if (progress.isEmpty()) {
        return std::nullopt;
    }
    return progress;
}

JqAiResponse JqAiStreamReader::response() const
{
    if (m_final) {
        return JqAiResponse::fromJson(*m_final);
    }
    return JqAiResponse::fromBody(m_buffer);
}
