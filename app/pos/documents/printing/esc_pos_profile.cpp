/*
 * Loads a printer's code table numbers from a JSON file in the Qt resources and looks them up by
 * table name. A loaded profile has at least one table, and its numbers fit the single byte that
 * ESC t takes, so the generator can cast them.
 */
#include "pos/documents/printing/esc_pos_profile.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/state_error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

EscPosProfile EscPosProfile::load(const QString &name)
{
    QFile file(QStringLiteral(":/assets/escpos/%1.json").arg(name));
    const KeyedError<StateError> failure(QStringLiteral("printerProfileMissing"), {{QStringLiteral("profile"), name}});
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure;
    }
    // Broken JSON, a root that is no object and a missing codePages all end as an empty object,
    // caught below.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject pages = root.value(QStringLiteral("codePages")).toObject();
    if (pages.isEmpty()) {
        throw failure;
    }
    EscPosProfile profile;
    profile.m_name = name;
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        // Text or a fraction reads as -1 and is refused.
        const int number = page.value().toInt(-1);
        if (number < 0 || number > 255) {
            throw failure;
        }
        profile.m_codePages.insert(page.key(), number);
    }
    return profile;
}

int EscPosProfile::codePage(const QString &table) const
{
    const auto found = m_codePages.constFind(table);
    if (found == m_codePages.constEnd()) {
        throw KeyedError<StateError>(QStringLiteral("printerCodePageUnknown"), {{QStringLiteral("table"), table}});
    }
    return *found;
}
