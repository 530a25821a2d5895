/*
 * Builds a notice with a heading, a fixed message and a button that leads back. The message and
 * the panel are static, so other views can show the same words without opening this page.
 */
#include "screens/workspace/unavailable_page.h"

#include "platform/ui/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UnavailablePage::UnavailablePage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unavailablePage"));
    auto *layout = new QVBoxLayout(this);
    // Together with the stretch at the end this keeps the contents centred vertically.
    layout->addStretch();
    layout->addWidget(panel(title, this));
    auto *back = new QPushButton(QStringLiteral("Voltar"), this);
    back->setObjectName(QStringLiteral("unavailableBackButton"));
    connect(back, &QPushButton::clicked, this, [this] {
        // The page closes only when a navigator holds it; otherwise a click has no effect.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    layout->addWidget(back, 0, Qt::AlignCenter);
    layout->addStretch();
}

QString UnavailablePage::message()
{
    return QStringLiteral("Este módulo ainda não está disponível nesta versão.");
}

QWidget *UnavailablePage::panel(const QString &title, QWidget *parent)
{
    // The parent owns the box and the box owns its labels, so a caller that gives a parent has
    // nothing to delete.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("unavailablePanel"));
    auto *layout = new QVBoxLayout(box);
    auto *heading = new QLabel(title, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f4e79;"));
    layout->addWidget(heading);
    auto *text = new QLabel(message(), box);
    text->setObjectName(QStringLiteral("unavailableText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    return box;
}
