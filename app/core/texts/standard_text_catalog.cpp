/*
 * Reads one JSON resource, nested as language, context, source and text, and serves a single
 * language of it through Qt's translator interface. The parsed table is shared by the language
 * list and the factory; the factory copies one language into nested hashes, so lookups no longer
 * touch the JSON. They go by context and source text alone, ignoring disambiguation and plural
 * count.
 */
#include "core/texts/standard_text_catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QJsonObject &standardTextTable()
{
    // Parsed once, on first use. A file that cannot be opened or parsed leaves an empty object for
    // the rest of the run, so languages() is empty and create() returns null.
    static const QJsonObject table = [] {
        QFile file(StandardTextCatalog::tablePath);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }();
    return table;
}

} // namespace

StandardTextCatalog::StandardTextCatalog(QHash<QString, QHash<QString, QString>> texts, QObject *parent)
    : QTranslator(parent)
    , m_texts(std::move(texts))
{
}

QStringList StandardTextCatalog::languages()
{
    return standardTextTable().keys();
}

StandardTextCatalog *StandardTextCatalog::create(const QString &language, QObject *parent)
{
    const QJsonObject contexts = standardTextTable().value(language).toObject();
    if (contexts.isEmpty()) {
        return nullptr;
    }
    QHash<QString, QHash<QString, QString>> texts;
    for (auto context = contexts.begin(); context != contexts.end(); ++context) {
        const QJsonObject sources = context.value().toObject();
        for (auto source = sources.begin(); source != sources.end(); ++source) {
            texts[context.key()].insert(source.key(), source.value().toString());
        }
    }
    return new StandardTextCatalog(std::move(texts), parent);
}

QString StandardTextCatalog::translate(const char *context, const char *sourceText, const char *, int) const
{
    // An empty answer lets the next translator, or the source text, speak.
    const auto found = m_texts.constFind(QString::fromLatin1(context));
    return found == m_texts.cend() ? QString() : found->value(QString::fromUtf8(sourceText));
}
