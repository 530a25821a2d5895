/*
 * Gives a page its background and a back arrow that takes it off its navigator.
 */
#include "pos/controls/pos_page_chrome.h"

#include "platform/ui/navigator.h"

#include <QPushButton>
#include <QWidget>

namespace PosPageChrome {

void setUp(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the background from spreading to child widgets, so it applies only
    // while the page keeps this object name.
    page->setStyleSheet(QStringLiteral("#%1 { background: #f4f6f8; }").arg(objectName));
}

QPushButton *backButton(QWidget *page, const QString &objectName, const QString &accessibleName)
{
    auto *back = new QPushButton(QStringLiteral("←"), page);
    back->setObjectName(objectName);
    back->setAccessibleName(accessibleName);
    back->setFlat(true);
    back->setFixedSize(40, 40);
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        // Looked up on each click, so the button can be made before the page has a navigator.
        if (auto *navigator = Navigator::of(page)) {
            navigator->popRoute(page);
        }
    });
    return back;
}

} // namespace PosPageChrome
