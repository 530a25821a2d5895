/*
 * Shows the company choice of a CompanyWorkspace and hands the user's actions back to it. The view
 * holds no company state of its own: on each `changed` signal it refills the box from the frame,
 * and a pick or a retry only calls the frame, whose next signal brings the result back.
 */
#include "office/shell/company_header_view.h"

#include "office/shell/company_workspace.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

CompanyHeaderView::CompanyHeaderView(CompanyWorkspace *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("company-selector"));
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_selector->setMinimumContentsLength(8);
    layout->addWidget(m_selector);
    m_retry = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("Consultar empresas"), this);
    m_retry->setObjectName(QStringLiteral("companyRetryButton"));
    m_retry->setFlat(true);
    layout->addWidget(m_retry);

    // `activated` is emitted only for a user's pick, so the refill in rebuild does not call
    // choose.
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        if (m_frame) {
            const QVariant code = m_selector->itemData(index);
            m_frame->choose(code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt);
        }
    });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_frame) {
            TaskRunner::run(m_frame, m_frame->loadCompanies());
        }
    });
    if (frame) {
        connect(frame, &CompanyWorkspace::changed, this, &CompanyHeaderView::rebuild);
    }
    // Signals sent before this view existed were missed, so the first fill is done here.
    rebuild();
}

void CompanyHeaderView::rebuild()
{
    if (!m_frame) {
        return;
    }
    const bool failed = m_frame->hasCompanyError();
    m_retry->setVisible(failed);
    m_selector->setVisible(!failed);
    const QSignalBlocker blocker(m_selector);
    m_selector->clear();
    for (const QuenzorCompany &company : m_frame->companies()) {
        m_selector->addItem(company.description, company.code);
        m_selector->setItemData(m_selector->count() - 1, company.description, Qt::ToolTipRole);
    }
    // Also puts the box back on the current company after a pick that did not go through. findData
    // gives -1 when no item has the code, which leaves nothing selected.
    m_selector->setCurrentIndex(m_selector->findData(m_frame->current().company));
    m_selector->setEnabled(!m_frame->isLoading() && !m_frame->isSwitching());
}
