/*
 * Holds the articles as received and turns them into display text only when a role is asked for.
 */
#include "pos/sale/search/classic_article_result_model.h"

#include "pos/models/pos_numbers.h"

#include <utility>

void ClassicArticleResultModel::replaceAll(QList<ProdutoPos> articles)
{
    beginResetModel();
    m_articles = std::move(articles);
    endResetModel();
}

int ClassicArticleResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_articles.size());
}

QVariant ClassicArticleResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_articles.size()) {
        return {};
    }
    const ProdutoPos &article = m_articles.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The replacement works on a copy, so articleAt() still returns the description as stored:
        // "CAFE_LONGO" is only shown as "CAFE LONGO".
        return QString(article.descricao).replace(QLatin1Char('_'), QLatin1Char(' '));
    case ReferenceRole:
        return article.referencia;
    case PriceRole:
        // The decimal point becomes a comma before grouping: "1234.50" goes in as "1234,50".
        return PosNumbers::groupThousands(QString(article.precoVenda).replace(QLatin1Char('.'), QLatin1Char(',')));
    default:
        return {};
    }
}
