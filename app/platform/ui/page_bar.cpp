/*
 * Builds a one-row header whose button runs the callback given at construction; the label is the
 * only store of the title, which title() reads back from it.
 */
#include "platform/ui/page_bar.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

PageBar::PageBar(const QString &title, const QString &backTooltip, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("posPageBar"));
    m_back->setObjectName(QStringLiteral("posPageBack"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setAutoRaise(true);
    m_back->setToolTip(backTooltip);
    m_back->setAccessibleName(backTooltip);
    // An empty callback is skipped because calling an empty std::function throws
    // std::bad_function_call.
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) {
            onBack();
        }
    });
    m_title->setObjectName(QStringLiteral("posPageTitle"));
    QFont font = m_title->font();
    // Scales the inherited size rather than fixing one: 10 pt becomes 12.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    m_title->setFont(font);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 8, 2);
    layout->addWidget(m_back);
    // The stretch of 1 gives the label the spare width, so the button stays at the leading edge.
    layout->addWidget(m_title, 1);
}

void PageBar::setTexts(const QString &title, const QString &backTooltip)
{
    m_title->setText(title);
    m_back->setToolTip(backTooltip);
    m_back->setAccessibleName(backTooltip);
}

QString PageBar::title() const
{
    return m_title->text();
}
