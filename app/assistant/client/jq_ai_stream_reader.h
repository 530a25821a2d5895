#pragma once

#include "assistant/client/jq_ai_response.h"
#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QString>

#include <memory>
#include <optional>

// Reads the lines of a streamed answer in order: progress lines ("fim" 0) give their texts,
// every other decodable line becomes the final candidate, the last one winning.
class APP_EXPORT JqAiStreamReader
{
public:
    JqAiStreamReader();
    ~JqAiStreamReader();
    JqAiStreamReader(JqAiStreamReader &&) noexcept;
    JqAiStreamReader &operator=(JqAiStreamReader &&) noexcept;

    // One line as split by JqAiLineReader; the progress text it carries, when not empty.
    std::optional<QString> readLine(const QString &line);
    // The answer once the lines ended: the last final candidate, else the whole text read again.
    JqAiResponse response() const;

private:
    QString m_buffer;
    std::unique_ptr<OrderedJson> m_final;
};
