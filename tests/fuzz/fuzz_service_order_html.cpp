// The service-order sheet's company header and footer: back-end HTML whose pictures are kept
// only as https addresses (resolved against the first line, the address the client speaks
// to) or taken out, the size a picture is drawn at, its decoding, and the unlock pattern.
#include "fuzz_input.h"

#include "repair/order/service_order_company_html.h"
#include "repair/order/service_order_draft.h"

#include <QGuiApplication>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {
// Builds the one QGuiApplication the text document and picture code runs under. It is called for
// every input, but the instance check and the function static make the set-up happen only once.
void fuzzOrderHtmlApplication()
{
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "fuzz_service_order_html";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // The platform is read when the application is constructed, so this has to come first.
        // With "offscreen" no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzOrderHtmlApplication();
    const QString text = FuzzInput::text(data, size);
    // Without a line break the whole input is the base address and the HTML is empty.
    const QUrl base(text.section(QLatin1Char('\n'), 0, 0).trimmed());
    const QString html = text.section(QLatin1Char('\n'), 1);

    QTextDocument document;
    const QList<QUrl> kept = ServiceOrderCompanyHtml::prepare(document, html, base);
    FuzzInput::require(QSet<QUrl>(kept.begin(), kept.end()).size() == kept.size(), "each address once");
    QSet<QString> names;
    for (const QUrl &address : kept) {
        FuzzInput::require(address.scheme() == QLatin1String("https") && !address.host().isEmpty(),
                           "only https addresses with a host are kept");
        FuzzInput::require(ServiceOrderCompanyHtml::imageAddress(address.toString(QUrl::FullyEncoded), base) == address,
                           "a kept address reads back as itself");
        // The address is parsed again from its encoded form before it is written out, so that the
        // set holds the spelling used for the picture names in the document.
        names.insert(QUrl(address.toString(QUrl::FullyEncoded)).toString());
    }
    QSet<QString> shown;
    // A picture is a fragment whose character format is an image format. The names go into a set,
    // so a picture shown twice still matches its single kept address.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                shown.insert(it.fragment().charFormat().toImageFormat().name());
            }
        }
    }
    FuzzInput::require(shown == names, "the document names exactly the kept addresses");

    const QSize box(260, 70);
    // Sizes follow from the input length: 1000 bytes give 1000 x 1000, while 5000 bytes give 0 x
    // 2000, so sizes with an empty side are tried too.
    const QSize natural(int(size % 5000), int((size * 7) % 3000));
    const QSize fitted = ServiceOrderCompanyHtml::fitted(natural, box);
    if (fitted.isValid()) {
        FuzzInput::require(fitted.width() <= box.width() && fitted.height() <= box.height(), "a picture fits its box");
        FuzzInput::require(fitted.width() <= natural.width() && fitted.height() <= natural.height(), "never enlarged");
    }
    const QImage picture = ServiceOrderCompanyHtml::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // first() needs a list that is not empty, so a decoded picture is added only when the HTML
    // kept an address.
    if (!picture.isNull() && !kept.isEmpty()) {
        ServiceOrderCompanyHtml::addImage(document, kept.first(), picture, box);
    }

    const QList<int> dots = ServiceOrderDraft::patternPoints(text);
    FuzzInput::require(dots.size() <= 9, "a pattern has at most nine dots");
    for (int dot : dots) {
        FuzzInput::require(dot >= 1 && dot <= 9, "dots are numbered 1 to 9");
    }
    return 0;
}
