#pragma once

// The catalogue editor's tests: a host double that records what the editor saves, and finding
// the editor's parts by name.
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"
#include "office/shell/workspace_extensions.h"
#include "controls/jq_value_list.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

// What the host double saw and how it answers.
struct CatalogHostDouble
{
    QList<Row> saved;
    std::optional<QuenzorException> failure;
    QList<std::pair<QString, QString>> lookups;
};

inline WorkspaceEditorCallbacks catalogDoubleCallbacks(std::shared_ptr<CatalogHostDouble> host)
{
    WorkspaceEditorCallbacks callbacks;
    callbacks.lookup = [host](QString action, QString query) -> QCoro::Task<Rows> {
        host->lookups.append({action, query});
        co_return Rows();
    };
    callbacks.save = [host](Row values) -> QCoro::Task<void> {
        host->saved.append(values);
        if (host->failure) {
            throw *host->failure;
        }
        co_return;
    };
    callbacks.close = [] {};
    return callbacks;
}

template <typename T>
inline T *catalogPart(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found) {
        qFatal("no %s", qPrintable(name));
    }
    return found;
}

// What the stock tab shows of its own: its language, two buttons, the table's title, the first kind.
inline QStringList catalogStockTexts(const CatalogCurrentAccountPanel *panel)
{
    return {panel->language(), panel->searchButton()->text(), panel->previousButton()->text(),
            panel->titleLabel()->text(), panel->kindList()->items().constFirst().label};
}
