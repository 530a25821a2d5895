#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// What the item editor hands the panel of an article tab each time it is shown.
struct APP_EXPORT CatalogPanelInputs
{
    using Request = std::function<QCoro::Task<Rows>(QString action, QString query, Row fields)>;
    using ArticleSearch = std::function<QCoro::Task<Rows>(QString text)>;

    QString reference; // the code field, trimmed, as it reads now
    Request request;
    ArticleSearch articleSearch; // components, compatible articles and industrialisation only
    QString kind;                // "component" or "compatible" for the links panels
};

// Stands in for an article panel that is not part of this build yet: it names the panel and
// the article it would show.
class APP_EXPORT CatalogPanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    CatalogPanelPlaceholder(int tab, const QString &title, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    void setInputs(CatalogPanelInputs inputs);
    const CatalogPanelInputs &inputs() const { return m_inputs; }

private:
    int m_tab = 0;
    QString m_title;
    CatalogPanelInputs m_inputs;
    QLabel *m_text = nullptr;
};
