/*
 * Shows the panel's title as a heading with one wrapped text below it, and rewrites that text
 * whenever inputs arrive.
 */
#include "screens/catalogue/catalog_panel_placeholder.h"

#include "platform/ui/kivo_style.h"

#include <QLabel>
#include <QVBoxLayout>

CatalogPanelPlaceholder::CatalogPanelPlaceholder(int tab, const QString &title, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("catalogPanel%1").arg(tab));
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("catalogPanelText"));
    m_text->setWordWrap(true);
    KivoStyle::setKind(m_text, KivoStyle::Kind::help);
    column->addWidget(m_text);
    column->addStretch(1);
    // Empty inputs put the prompt for an article code in place from the start. m_text has to exist
    // by now, since setInputs writes to it.
    setInputs({});
}

void CatalogPanelPlaceholder::setInputs(CatalogPanelInputs inputs)
{
    m_inputs = std::move(inputs);
    // Giving both values to one arg call fills %1 and %2 together, so a title that itself contains
    // "%2" is left as it is.
    m_text->setText(m_inputs.reference.isEmpty()
                        ? QStringLiteral("Indique o código do artigo para ver \"%1\".").arg(m_title)
                        : QStringLiteral("\"%1\" do artigo %2 ainda não está disponível nesta versão.")
                              .arg(m_title, m_inputs.reference));
}
