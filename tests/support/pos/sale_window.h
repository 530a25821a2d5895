#pragma once

// A main window whose navigator holds the sale workspace with the application's own pages,
// over the sample back end in-process: the sale tests drive its real widgets by object name.

#include "sample_sale.h"

#include "core/settings/app_config_enums.h"
#include "platform/ui/navigator.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/classic_workspace_pages.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

struct SaleWindow
{
    QWidget window;
    Navigator navigator{&window};
    QPointer<ClassicWorkspace> workspace;

    SaleWindow(const SampleSale &sale, PosTerminal terminal)
    {
        window.resize(1000, 640);
        workspace = new ClassicWorkspace(
            ClassicWorkspaceInputs{sale.data(), terminal, {}, {}, defaultClassicWorkspacePages(), {}});
        navigator.resetTo(workspace);
        window.show();
    }

    ClassicArticleButton *tile(const QString &reference) const
    {
        for (auto *button : workspace->findChildren<ClassicArticleButton *>()) {
            if (button->objectName().endsWith(u'-' + reference) && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    void tap(const QString &name) const
    {
        auto *button = workspace->findChild<QWidget *>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    template <typename Page>
    Page *top() const
    {
        return qobject_cast<Page *>(navigator.topRoute());
    }
};
