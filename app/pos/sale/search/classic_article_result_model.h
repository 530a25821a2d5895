/*
 * Declares a list model whose content is swapped as a whole; the delegate draws from its roles,
 * and the dialog takes the full article back by row.
 */
#pragma once

#include "platform/app_export.h"
#include "pos/models/produto_pos.h"

#include <QAbstractListModel>
#include <QList>

// The articles of one search, as the dialog lists them.
class APP_EXPORT ClassicArticleResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        ReferenceRole = Qt::UserRole,
        PriceRole
    };

    using QAbstractListModel::QAbstractListModel;

    void replaceAll(QList<ProdutoPos> articles);
    // The row must be below rowCount(). The reference lasts only until the next replaceAll(), so
    // copy the article to keep it longer.
    const ProdutoPos &articleAt(int row) const { return m_articles.at(row); }
    const QList<ProdutoPos> &articles() const { return m_articles; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ProdutoPos> m_articles;
};
