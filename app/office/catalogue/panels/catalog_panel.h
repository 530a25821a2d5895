#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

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

// The panel of one of the item editor's article tabs.
class APP_EXPORT CatalogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CatalogPanel(int tab, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    // Called each time the tab is shown, with the code as it reads then.
    virtual void setInputs(CatalogPanelInputs inputs) { m_inputs = std::move(inputs); }
    const CatalogPanelInputs &inputs() const { return m_inputs; }

protected:
    CatalogPanelInputs m_inputs;

private:
    int m_tab = 0;
};
