#pragma once

#include "core/errors/user_readable_failure.h"
#include "core/texts/pos_text.h"
#include "platform/errors/general_error.h"

#include <type_traits>
#include <utility>

// A failure raised where no screen's language is known, named by its key of the ui table: the
// failure describer gives each reader its text in their language. The kind (FormatError,
// StateError, GeneralError) is kept for callers that branch on it; its message is the
// Portuguese text, for logs.
template <typename Kind>
class KeyedError : public Kind, public UserReadableFailure
{
public:
    explicit KeyedError(const QString &key, const PosText::Values &values = {})
        : Kind(PosText::fromCode(QStringLiteral("pt")).ui(key, values))
        , m_key(key)
        , m_values(values)
    {
    }

    QString key() const { return m_key; }
    QString userText(const PosText &texts) const override { return texts.ui(m_key, m_values); }
    // A GeneralError tells an outcome, which must be read whatever the network did.
    bool mayMeanNoAnswer() const override { return !std::is_base_of_v<GeneralError, Kind>; }

private:
    QString m_key;
    PosText::Values m_values;
};
