#include "entities/pos/pos_entity_labels.h"

#include "core/texts/pos_text.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct EntityLabelTables
{
    QHash<QString, QHash<QString, QString>> labels; // language -> key -> text
    QHash<QString, QString> passedOn;               // editor key -> point-of-sale text key
};

QHash<QString, QString> textsOf(const QJsonObject &object)
{
    QHash<QString, QString> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

const EntityLabelTables &entityLabelTables()
{
    static const EntityLabelTables tables = [] {
        EntityLabelTables out;
        QFile file(PosEntityLabels::tablePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Customer editor label table missing; its tabs show their keys");
            return out;
        }
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject labels = root.value(QStringLiteral("labels")).toObject();
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            out.labels.insert(it.key(), textsOf(it.value().toObject()));
        }
        out.passedOn = textsOf(root.value(QStringLiteral("passedOn")).toObject());
        return out;
    }();
    return tables;
}

} // namespace

QString PosEntityLabels::jqText(const QWidget *screen, const QString &key)
{
    const PosText texts = PosText::of(screen);
    // The till's chosen language, not the screen's locale: the application keeps its widgets
    // Portuguese whatever the cashier chose.
    const QString code = texts.translationCode();
    const QString language = code.section(QLatin1Char('-'), 0, 0).toLower();
    // A country's own words first where the table has a row for them (Brazil's "Contatos").
    const QString regional = language + QLatin1Char('_') + code.section(QLatin1Char('-'), 1);
    if (entityLabelTables().labels.value(regional).contains(key)) {
        return entityLabelTables().labels.value(regional).value(key);
    }
    return jqText(language, texts, key);
}

QString PosEntityLabels::jqText(const QString &languageCode, const PosText &texts, const QString &key)
{
    const EntityLabelTables &tables = entityLabelTables();
    const auto language = tables.labels.constFind(languageCode);
    if (language != tables.labels.cend() && language->contains(key)) {
        return language->value(key);
    }
    const QHash<QString, QString> english = tables.labels.value(QStringLiteral("en"));
    if (english.contains(key)) {
        return english.value(key);
    }
    const auto passed = tables.passedOn.constFind(key);
    if (passed == tables.passedOn.cend()) {
        return key;
    }
    // A field's raw name passes on to the editor's own word or to a point-of-sale text.
    if (*passed != key && english.contains(*passed)) {
        return jqText(languageCode, texts, *passed);
    }
    return texts.ui(*passed);
}
