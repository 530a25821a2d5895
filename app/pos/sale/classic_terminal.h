#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/classic_article.h"
#include "pos/models/classic_category.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The terminal a sale page serves: its kind and the company's country, fixed when the page is
// made, then the company's configuration and the article layout, read once when it starts.
class APP_EXPORT ClassicTerminal
{
public:
    static constexpr int maxTables = 999;
    static constexpr int defaultTables = 10;

    ClassicTerminal(PosTerminal kind, const QString &country);

    // One to six digits once trimmed: a valid order-card number.
    static bool isOrderCardNumberText(const QString &text);
    // The table count of a terminal configuration row.
    static int readNumeroMesas(const Row &row);

    PosTerminal kind() const { return m_kind; }
    // The counter's table only: no position is chosen.
    bool mesaZero() const;
    // Order cards instead of tables.
    bool orderCard() const;
    // The waiter registers an entry; the ticket is charged elsewhere.
    bool entryOnly() const;
    // The company's country, "PT" when it names none.
    QString companyCountry() const { return m_companyCountry; }
    int tableCount() const { return m_tableCount; }
    QString documentType() const { return m_documentType; }
    std::optional<QDateTime> accessTime() const { return m_accessTime; }
    const QList<ClassicCategory> &categories() const { return m_categories; }
    // The articles of the category shown.
    const QList<ClassicArticle> &articles() const { return m_articles; }

    // Takes the document type (upper case), the table count and the access time of the
    // terminal's configuration row.
    void readConfiguration(const Row &row);
    void setCategories(QList<ClassicCategory> categories);
    void setArticles(QList<ClassicArticle> articles);

private:
    PosTerminal m_kind;
    QString m_companyCountry;
    QString m_documentType;
    int m_tableCount = defaultTables;
    std::optional<QDateTime> m_accessTime;
    QList<ClassicCategory> m_categories;
    QList<ClassicArticle> m_articles;
};
