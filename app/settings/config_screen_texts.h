#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The settings page's texts in the language chosen on the page, not the application's
// current one, so that a new choice shows at once.
class APP_EXPORT ConfigScreenTexts
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    explicit ConfigScreenTexts(QString code = QStringLiteral("pt-PT"));

    QString code() const { return m_code; }
    QString text(const QString &key, const Values &values = {}) const;
    QString serverError() const;
    // A text of the shared interface table ("back", "cancel").
    QString ui(const QString &key) const;

private:
    QString m_code;
};
