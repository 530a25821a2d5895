/*
 * Builds the placeholder card in three settings: panel() makes the card inside a row that centres
 * it sideways, area() puts stretches above and below that row, and the constructor does the same
 * on a full page with a back button under the card. The sentence on the card comes from message(),
 * so it reads the same in each.
 */
#include "controls/unavailable_page.h"

#include "platform/ui/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UnavailablePage::UnavailablePage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unavailablePage"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(panel(title, this));
    auto *back = new QPushButton(QStringLiteral("Voltar"), this);
    back->setObjectName(QStringLiteral("unavailableBackButton"));
    // The navigator is looked up at the click, not at construction, so the page can be built
    // before it is placed under one; if none is found, the click does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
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
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("unavailablePanel"));
    box->setMaximumWidth(520);
    // The selector names the object, so the border stays off the labels inside, which are QFrames
    // too.
    box->setStyleSheet(QStringLiteral(
        "#unavailablePanel { background: white; border: 1px solid #b9dcd6; border-radius: 14px; }"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(8);
    auto *heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f4e79;"));
    layout->addWidget(heading);
    auto *text = new QLabel(message(), box);
    text->setObjectName(QStringLiteral("unavailableText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #5f7480;"));
    layout->addWidget(text);
    // Centred across whatever width it stands in.
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("unavailableRow"));
    auto *across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);
    across->addStretch();
    box->setParent(row);
    // Stretch 1 lets the card take width before the side spacers, up to its maximum: in a row 800
    // px wide it gets 520 and each side 140.
    across->addWidget(box, 1);
    across->addStretch();
    return row;
}

QWidget *UnavailablePage::area(const QString &title, QWidget *parent)
{
    // The card in the middle of the area, as on the page.
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("unavailableArea"));
    auto *column = new QVBoxLayout(area);
    column->addStretch();
    column->addWidget(panel(title, area));
    column->addStretch();
    return area;
}
