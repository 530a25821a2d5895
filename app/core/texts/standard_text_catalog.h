#pragma once

#include "platform/app_export.h"

#include <QHash>
#include <QString>
#include <QTranslator>

#include <optional>

// The toolkit's own texts (standard buttons, file, print and page dialogs) for the languages
// the toolkit ships no translation of: Basque and Irish. Installed like the toolkit's own file.
class APP_EXPORT StandardTextCatalog : public QTranslator
{
    Q_OBJECT

public:
    static inline const QString tablePath = QStringLiteral(":/assets/texts/qt_standard_texts.json");

    // The catalogue of `language` ("eu", "ga"), or nothing when this project has none.
    static StandardTextCatalog *create(const QString &language, QObject *parent);
    // The languages this project carries a catalogue for.
    static QStringList languages();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    StandardTextCatalog(QHash<QString, QHash<QString, QString>> texts, QObject *parent);

    QHash<QString, QHash<QString, QString>> m_texts; // context → source → text
};
