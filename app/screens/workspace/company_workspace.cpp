/*
 * Builds the page that lists the companies of the signed-in sessions above which a button leads
 * back. The sessions are turned into plain list texts once, in the constructor, and the list is
 * not refreshed afterwards. Leaving goes through the navigator that holds the page.
 */
#include "screens/workspace/company_workspace.h"

#include "platform/ui/navigator.h"
#include "pos/functions/i18n/pos_locale_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CompanyWorkspace::CompanyWorkspace(std::unique_ptr<QuenzorService> service, QList<QuenzorSession> sessions,
                                   QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_sessions(std::move(sessions))
{
    setObjectName(QStringLiteral("companyWorkspace"));
    // Reads the member, as the parameter has been moved from. With no session the language stays
    // as it was.
    if (!m_sessions.isEmpty()) {
        PosLocaleController::useAccessLanguageCode(m_sessions.constFirst().language);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);

    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("Voltar ao login"), this);
    back->setObjectName(QStringLiteral("workspaceBackButton"));
    connect(back, &QPushButton::clicked, this, &CompanyWorkspace::leave);
    bar->addWidget(back);
    bar->addStretch();
    layout->addLayout(bar);

    auto *title = new QLabel(QStringLiteral("Empresas"), this);
    QFont font = title->font();
    // Scaled from the inherited font, so the heading grows with it.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);

    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("workspaceCompanies"));
    for (const QuenzorSession &session : std::as_const(m_sessions)) {
        const QString description = session.description.trimmed();
        // Company "ABC" described as "ABC" or not at all shows "ABC"; described as "Porto" it
        // shows "ABC — Porto".
        list->addItem(description.isEmpty() || description == session.company
                          ? session.company
                          : session.company + QStringLiteral(" — ") + description);
    }
    layout->addWidget(list, 1);
}

CompanyWorkspace::~CompanyWorkspace() = default;

void CompanyWorkspace::leave()
{
    // Outside a navigator the button does nothing.
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this);
    }
}
