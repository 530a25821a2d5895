#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// One language map of a built-in text section: keys in their table order, and their texts.
struct PosTextMap
{
    QStringList keys;
    QHash<QString, QString> texts;

    std::optional<QString> text(const QString &key) const
    {
        const auto found = texts.constFind(key);
        if (found == texts.constEnd()) {
            return std::nullopt;
        }
        return found.value();
    }

    // Sets a key's text; a new key goes last, an existing one keeps its place.
    void set(const QString &key, const QString &text)
    {
        if (!texts.contains(key)) {
            keys.append(key);
        }
        texts.insert(key, text);
    }
};
