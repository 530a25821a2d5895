#pragma once

#include "core/texts/pos_text_map.h"
#include "platform/app_export.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A built-in text section: language code -> language map. All codes of one language share
// one map; a derived map is a copy of its parent with the language's own texts set over it.
// Read-only once built.
class APP_EXPORT PosTextTable
{
public:
    // The map of `code` (matched exactly), or null.
    const PosTextMap *map(const QString &code) const;
    QStringList codes() const { return m_codes; }

    // Builds a table from its data file: {"maps": [{"id", "parent"?, "codes", "texts"}]},
    // parents listed before their children. Throws std::runtime_error on malformed data.
    static PosTextTable fromJson(const QByteArray &json);

    // Replaces `{name}` tokens in every text (deployment values known only at build time).
    void substitute(const QString &token, const QString &value);

private:
    QStringList m_codes;
    QHash<QString, std::shared_ptr<PosTextMap>> m_maps;
};
