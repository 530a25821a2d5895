/*
 * Shows a timed label as a direct child of the anchor's window and finds it again by object name,
 * so no pointer is kept between calls.
 */
#include "platform/ui/snack_bar.h"

#include <QLabel>
#include <QTimer>

namespace {
const char kSnackBarName[] = "snackBar";
}

void SnackBar::show(QWidget *anchor, const QString &text, std::chrono::milliseconds duration)
{
    QWidget *window = anchor->window();
    if (auto *old = window->findChild<QLabel *>(QString::fromLatin1(kSnackBarName), Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
        // The old label lives on until the event loop deletes it; without its name, findChild()
        // can no longer return it.
        old->setObjectName(QString());
    }
    auto *bar = new QLabel(text, window);
    bar->setObjectName(QString::fromLatin1(kSnackBarName));
    bar->setWordWrap(true);
    bar->setStyleSheet(QStringLiteral("QLabel { background: #323232; color: white; padding: 12px 18px;"
                                      " border-radius: 4px; }"));
    const int width = qMin(window->width() - 32, 560);
    // A 400 px window gives 368, a 1000 px one is held to 560, and a 220 px one still gets 200.
    bar->setFixedWidth(qMax(width, 200));
    bar->adjustSize();
    bar->move((window->width() - bar->width()) / 2, window->height() - bar->height() - 24);
    bar->raise();
    bar->show();
    QTimer::singleShot(duration, bar, &QObject::deleteLater);
}

QString SnackBar::currentText(const QWidget *anchor)
{
    const auto *bar = anchor->window()->findChild<QLabel *>(QString::fromLatin1(kSnackBarName),
                                                              Qt::FindDirectChildrenOnly);
    return bar ? bar->text() : QString();
}
