#include "pos/screen/config/config_screen.h"

namespace {
constexpr qsizetype kConfigScreenMaxDescription = 15;
}

ApiConfiguration ConfigScreen::editedApi() const
{
    // The entry being edited always goes over HTTPS.
    const QString description = m_descriptionText.trimmed();
    ApiConfiguration entry;
    entry.id = m_selectedApiId.value_or(QStringLiteral("api_1"));
    entry.description = description.isEmpty() ? QStringLiteral("POS") : description;
    entry.server = m_serverText.trimmed();
    entry.useHttps = true;
    return entry.normalized(m_selectedApiId);
}

QList<ApiConfiguration> ConfigScreen::updatedApiConfigurations() const
{
    const ApiConfiguration edited = editedApi();
    QList<ApiConfiguration> list;
    bool replaced = false;
    for (const ApiConfiguration &entry : m_apis) {
        if (entry.id == edited.id) {
            list.append(edited);
            replaced = true;
        } else {
            list.append(entry.normalized());
        }
    }
    if (!replaced) {
        list.append(edited);
    }
    return list;
}

void ConfigScreen::selectApi(const QString &id, bool preserveCurrent, bool rebuild)
{
    QList<ApiConfiguration> base;
    if (preserveCurrent) {
        base = updatedApiConfigurations();
    } else {
        for (const ApiConfiguration &entry : m_apis) {
            base.append(entry.normalized());
        }
    }
    if (base.isEmpty()) {
        return;
    }
    ApiConfiguration chosen = base.constFirst();
    for (const ApiConfiguration &entry : base) {
        if (entry.id == id) {
            chosen = entry;
            break;
        }
    }
    m_apis = base;
    m_selectedApiId = chosen.id;
    m_descriptionText = chosen.description;
    m_serverText = chosen.server;
    if (rebuild) {
        refresh();
    }
}

void ConfigScreen::addApi()
{
    QList<ApiConfiguration> base = updatedApiConfigurations();
    const auto taken = [&base](const QString &id) {
        return std::any_of(base.cbegin(), base.cend(), [&id](const ApiConfiguration &entry) { return entry.id == id; });
    };
    qsizetype n = base.size() + 1;
    while (taken(QStringLiteral("api_%1").arg(n))) {
        ++n;
    }
    ApiConfiguration added;
    added.id = QStringLiteral("api_%1").arg(n);
    added.description = QStringLiteral("API %1").arg(n);
    added.server = ApiConfiguration::defaultServer();
    added.useHttps = true;
    base.append(added.normalized());
    m_apis = base;
    selectApi(added.id, false, true);
}

void ConfigScreen::deleteApi(const QString &id)
{
    if (m_apis.size() < 2) {
        return;
    }
    QList<ApiConfiguration> base = updatedApiConfigurations();
    base.removeIf([&id](const ApiConfiguration &entry) { return entry.id == id; });
    if (base.isEmpty()) {
        // Every entry had that id: keep the list rather than leave nothing to select.
        return;
    }
    m_apis = base;
    selectApi(base.constFirst().id, false, true);
}

std::optional<QString> ConfigScreen::validateDescription(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return this->text(QStringLiteral("descriptionRequired"));
    }
    if (trimmed.size() > kConfigScreenMaxDescription) {
        return this->text(QStringLiteral("maxCharacters"));
    }
    return std::nullopt;
}

std::optional<QString> ConfigScreen::validateServer(const QString &text) const
{
    const QString server = ApiConfiguration::normalizeServer(text);
    if (server.isEmpty()) {
        return this->text(QStringLiteral("serverRequired"));
    }
    if (server.contains(QStringLiteral("://"))) {
        return this->text(QStringLiteral("serverOnly"));
    }
    return std::nullopt;
}

bool ConfigScreen::validateForm()
{
    m_descriptionError = validateDescription(m_descriptionText);
    m_serverError = validateServer(m_serverText);
    return !m_descriptionError && !m_serverError;
}

QString ConfigScreen::apiPreview() const
{
    const QString server = ApiConfiguration::normalizeServer(m_serverText);
    return QStringLiteral("https://") + (server.isEmpty() ? ApiConfiguration::defaultServer() : server)
        + QStringLiteral("/service.asmx");
}
