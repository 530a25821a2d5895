#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

class QWidget;
struct PosLocaleDefinition;
class PosTextTable;

// Sign-in, settings and point-of-sale texts in the operator's language. Made anew for each
// build of a screen; a lookup never fails (the key itself is the last resort).
class APP_EXPORT PosText
{
public:
    // Placeholder values, filled in this order; a null QVariant fills the empty text.
    using Values = QList<std::pair<QString, QVariant>>;

    PosText(QLocale locale, std::optional<QString> configuredCode);

    // For a screen: its locale, and the language chosen at this moment.
    static PosText of(const QWidget *screen);
    // For a language without a screen.
    static PosText fromCode(const QString &code);

    QLocale locale() const { return m_locale; }
    std::optional<QString> configuredCode() const { return m_configuredCode; }
    QString translationCode() const;

    QString ui(const QString &key, const Values &values = {}) const;
    QString config(const QString &key, const Values &values = {}) const;
    // Sign-in section, no placeholders.
    QString value(const QString &key) const;

    QString serverError() const { return value(QStringLiteral("serverError")); }
    QString connectionError() const { return value(QStringLiteral("connectionError")); }
    QString badLogin() const { return value(QStringLiteral("badLogin")); }
    QString posAccessDenied() const { return value(QStringLiteral("posAccessDenied")); }
    QString privacyTitle() const { return value(QStringLiteral("privacyTitle")); }

    // The name to show for a language option.
    QString localeLabel(const PosLocaleDefinition &option) const;

    static QString fill(QString text, const Values &values);

private:
    QString lookup(const QString &section, const PosTextTable &table, const QString &key,
                   const QString &englishCode) const;

    QLocale m_locale;
    std::optional<QString> m_configuredCode;
};
