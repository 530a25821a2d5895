/*
 * Builds a card-styled strip with a caption on the left and the "NOVO" button on the right, whose
 * click is passed on as newRequested; the panel opens nothing itself.
 */
#include "office/catalogue/category_filter_panel.h"

#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

CategoryFilterPanel::CategoryFilterPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("categoryFilterPanel"));
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    KivoStyle::apply(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *text = new QLabel(QStringLiteral("Categorias da empresa"), this);
    // Stretch 1 gives the label all the spare width, which pushes the button to the right edge.
    row->addWidget(text, 1);
    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("NOVO"), this);
    add->setObjectName(QStringLiteral("newRecordButton"));
    add->setFixedHeight(36);
    KivoStyle::setKind(add, KivoStyle::Kind::filledButton);
    connect(add, &QPushButton::clicked, this, &CategoryFilterPanel::newRequested);
    row->addWidget(add);
}
