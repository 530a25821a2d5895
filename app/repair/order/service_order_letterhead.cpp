/*
 * Fills the order sheet's header, footer and conditions from a draft, falling back on the
 * session's data, then supplies the pictures those texts name. `show` sets the texts and ends in
 * `showImages`, which hands over pictures already held and starts a download for addresses neither
 * held nor on their way. Once `fetchImages` has its answer, it stores a result for each address
 * and calls `showImages` again.
 */
#include "repair/order/service_order_letterhead.h"

#include "core/client/quenzor_service.h"
#include "platform/ui/task_runner.h"
#include "repair/order/service_order_company_html.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_image_fetch.h"
#include "repair/order/service_order_sheet.h"

#include <QLabel>
#include <QPointer>

#include <chrono>

namespace {
// All company pictures together get this long; the sheet shows without the late ones.
constexpr std::chrono::milliseconds imageDeadline{8000};
} // namespace

ServiceOrderLetterhead::ServiceOrderLetterhead(QuenzorService *service, QuenzorSession session,
                                               ServiceOrderSheet *sheet, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_sheet(sheet)
{
}

QString ServiceOrderLetterhead::companyName(const ServiceOrderDraft &draft) const
{
    const QString name = draft.values.value(QStringLiteral("NomeEmpresa"));
    return name.isEmpty() ? m_session.description : name;
}

void ServiceOrderLetterhead::show(const ServiceOrderDraft &draft)
{
    QString header = draft.values.value(QStringLiteral("CabecalhoEmpresa"));
    if (header.trimmed().isEmpty()) {
        header = m_session.row.firstNonBlank({QStringLiteral("CabecalhoEmpresa"), QStringLiteral("Cabecalho"),
                                              QStringLiteral("Cabeçalho"), QStringLiteral("Empresa_Cabecalho")});
    }
    if (header.trimmed().isEmpty()) {
        // The description is plain text going into HTML, so it is escaped; an ampersand in it
        // would otherwise be read as markup.
        header = QStringLiteral("<b>") + m_session.description.toHtmlEscaped() + QStringLiteral("</b>");
    }
    QString footer = draft.values.value(QStringLiteral("RodapeEmpresa"));
    if (footer.trimmed().isEmpty()) {
        footer = m_session.row.firstNonBlank(
            {QStringLiteral("RodapeEmpresa"), QStringLiteral("Rodape"), QStringLiteral("Empresa_Rodape")});
    }
    const QUrl base = m_service ? m_service->endpoint() : QUrl();
    m_sheet->header->setHtml(header, base);
    m_sheet->footer->setHtml(QStringLiteral("<div align=\"center\">") + footer + QStringLiteral("</div>"), base);
    m_sheet->conditions->setText(ServiceOrderDraft::conditions(companyName(draft)).join(QLatin1Char('\n')));
    // Must follow both `setHtml` calls, as the addresses are read from the new texts.
    showImages();
}

void ServiceOrderLetterhead::showImages()
{
    QList<QUrl> missing;
    for (ServiceOrderHtml *html : {m_sheet->header, m_sheet->footer}) {
        for (const QUrl &address : html->images()) {
            if (const auto known = m_images.constFind(address); known != m_images.cend()) {
                html->addImage(address, *known);
            } else if (!missing.contains(address) && !m_fetching.contains(address)) {
                missing.append(address);
            }
        }
    }
    if (!missing.isEmpty() && m_service) {
        TaskRunner::run(this, fetchImages(missing));
    }
}

QCoro::Task<void> ServiceOrderLetterhead::fetchImages(QList<QUrl> addresses)
{
    // Marked before the wait, so that a `show` during it does not ask for the same addresses
    // again.
    for (const QUrl &address : std::as_const(addresses)) {
        m_fetching.insert(address);
    }
    // The letterhead may be destroyed during the wait; after it no member is touched until this
    // pointer is checked.
    QPointer<ServiceOrderLetterhead> self(this);
    QNetworkAccessManager *client = m_service->client();
    const std::chrono::milliseconds deadline = imageDeadline;
    const qint64 limit = ServiceOrderCompanyHtml::maximumImageBytes;
    const QHash<QUrl, QImage> found = co_await ServiceOrderImageFetch::fetch(client, addresses, deadline, limit);
    if (!self) {
        co_return;
    }
    for (const QUrl &address : std::as_const(addresses)) {
        m_fetching.remove(address);
        // An address left out of `found` gets a null image. Storing that too ends the cycle:
        // `showImages` would otherwise count it as missing and download it again without end.
        m_images.insert(address, found.value(address));
    }
    showImages();
}
