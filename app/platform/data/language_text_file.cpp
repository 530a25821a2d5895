/*
 * Reads a JSON file into its root object and a table of texts by language and key; a file that
 * cannot be opened or parsed gives empty ones.
 */
#include "platform/data/language_text_file.h"

#include <QFile>
#include <QJsonDocument>

LanguageTextFile readLanguageTextFile(const QString &path)
{
    LanguageTextFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Text file missing: %s", qPrintable(path));
        return out;
    }
    out.root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject languages = out.root.value(QStringLiteral("texts")).toObject();
    for (auto language = languages.begin(); language != languages.end(); ++language) {
        const QJsonObject texts = language.value().toObject();
        for (auto text = texts.begin(); text != texts.end(); ++text) {
            // A value that is not a string is stored as an empty text.
            out.texts[language.key()].insert(text.key(), text.value().toString());
        }
    }
    return out;
}
