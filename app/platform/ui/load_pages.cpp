/*
 * Builds a busy page and an error page and adds them to a stacked widget, which owns them from
 * then on. The caller gets plain pointers, with which it switches pages, fills in the error text
 * and connects the retry button; none of that happens here.
 */
#include "platform/ui/load_pages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>

LoadPages LoadPages::addTo(QStackedWidget *body, const QString &prefix, const QString &retryText)
{
    LoadPages pages;
    pages.progress = new QWidget(body);
    auto *progressLayout = new QVBoxLayout(pages.progress);
    auto *busy = new QProgressBar(pages.progress);
    busy->setObjectName(prefix + QStringLiteral("-progress"));
    // An empty range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a
    // percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    progressLayout->addStretch();
    progressLayout->addWidget(busy, 0, Qt::AlignCenter);
    progressLayout->addStretch();
    // If `body` was empty, QStackedWidget makes this first page the current one, so the busy page
    // is what shows at the start.
    body->addWidget(pages.progress);

    pages.error = new QWidget(body);
    auto *errorLayout = new QVBoxLayout(pages.error);
    auto *errorIcon = new QLabel(pages.error);
    errorIcon->setPixmap(body->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    errorIcon->setAlignment(Qt::AlignCenter);
    pages.errorLabel = new QLabel(pages.error);
    pages.errorLabel->setObjectName(prefix + QStringLiteral("-error"));
    pages.errorLabel->setAlignment(Qt::AlignCenter);
    pages.errorLabel->setWordWrap(true);
    pages.errorLabel->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-size: 15px; font-weight: bold; }"));
    pages.retry = new QPushButton(retryText, pages.error);
    pages.retry->setObjectName(prefix + QStringLiteral("-retry"));
    errorLayout->addStretch();
    errorLayout->addWidget(errorIcon);
    errorLayout->addWidget(pages.errorLabel);
    errorLayout->addWidget(pages.retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    body->addWidget(pages.error);
    return pages;
}
