#include "pos/protocol/classic_pos_repository.h"

#include "core/errors/keyed_error.h"
#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/readers/pos_reply_names.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <utility>
#include <vector>

namespace {

constexpr int classicLayoutMaxDepth = 6;

// One document of the layout reply, taken as it streams by: the families of its first
// "Familias" element, or else the texts that may hold the layout further down.
class ClassicLayoutLevel final : public XmlStreamHandler
{
public:
    std::optional<QList<ClassicLayoutFamily>> families;
    std::optional<QString> joinedParts;
    QStringList nested; // leaf texts that look like XML, in document order
    bool fault = false;

    void restart() override
    {
        m_open.clear();
        m_text.clear();
        m_familiesDepth = -1;
        families.reset();
        joinedParts.reset();
        nested.clear();
        fault = false;
    }

    void startElement(int name, const XmlAttributes &attributes) override
    {
        const quint8 kind = m_kinds.kind(names(), name);
        fault = fault || (kind & PosReplyNames::Fault);
        if (!m_open.empty()) {
            m_open.back().leaf = false;
        }
        const int depth = int(m_open.size());
        if (m_familiesDepth >= 0) {
            // Inside the first "Familias": its families and their articles.
            const LayoutName layoutName = this->layoutName(name);
            if (depth == m_familiesDepth + 1 && layoutName == LayoutName::Family) {
                families->append(
                    {attributes.value(QLatin1String("Codigo")), attributes.value(QLatin1String("Descricao")), {}});
                m_inFamily = true;
            } else if (depth == m_familiesDepth + 2 && m_inFamily && layoutName == LayoutName::Product) {
                // Twenty thousand of them: their three attributes found in one pass.
                static const QLatin1StringView productAttributes[] = {QLatin1StringView("Codigo_Produto"),
                                                                      QLatin1StringView("Descricao_Produto"),
                                                                      QLatin1StringView("Imagem")};
                std::optional<QString> values[3];
                attributes.values(productAttributes, values, 3);
                families->last().products.append({std::move(values[0]), std::move(values[1]), std::move(values[2])});
            } else if (depth == m_familiesDepth + 1) {
                m_inFamily = false;
            }
        } else if (!families && (kind & PosReplyNames::Families)) {
            families.emplace();
            m_familiesDepth = depth;
        }
        m_open.push_back({name, true});
        m_text.clear();
    }

    void characters(QStringView text) override { m_text.append(text); }

    void takeCharacters(QString &&text) override { keepText(m_text, std::move(text)); }

    void endElement() override
    {
        const Open element = m_open.back();
        m_open.pop_back();
        if (int(m_open.size()) == m_familiesDepth) {
            m_familiesDepth = -1;
        } else if (int(m_open.size()) == m_familiesDepth + 1) {
            m_inFamily = false;
        }
        if (element.leaf && !families) {
            if (m_kinds.kind(names(), element.name) & PosReplyNames::Part) {
                if (!joinedParts) {
                    joinedParts.emplace();
                }
                joinedParts->append(m_text);
            } else {
                const QStringView held = QStringView(m_text).trimmed();
                if (held.startsWith(QLatin1Char('<')) || held.startsWith(QLatin1String("&lt;"))) {
                    nested.append(held.size() == m_text.size() ? std::exchange(m_text, QString()) : held.toString());
                }
            }
        }
        m_text.clear();
    }

private:
    struct Open
    {
        int name;
        bool leaf;
    };

    enum class LayoutName : quint8 { Unknown, Other, Family, Product };

    // What a name is to the layout, worked out once per name of the document rather than
    // once per element: twenty thousand articles repeat two names.
    LayoutName layoutName(int name)
    {
        if (size_t(name) >= m_layoutNames.size()) {
            m_layoutNames.resize(size_t(name) + 1, LayoutName::Unknown);
        }
        LayoutName &out = m_layoutNames[size_t(name)];
        if (out == LayoutName::Unknown) {
            const QString &qualified = names().name(name);
            out = qualified == QLatin1String("Codigo_Familia") ? LayoutName::Family
                  : qualified == QLatin1String("Produto")      ? LayoutName::Product
                                                               : LayoutName::Other;
        }
        return out;
    }

    std::vector<Open> m_open;
    QString m_text; // of the innermost element since its start tag or its last child
    int m_familiesDepth = -1; // of the first "Familias" while it is open
    bool m_inFamily = false;  // the element just inside "Familias" is a family
    PosReplyNames m_kinds;
    std::vector<LayoutName> m_layoutNames; // by name id
};

// Searches one text for the families; `found` stays empty until the "Familias" element is met.
void classicLayoutSearch(QString text, int depth, std::optional<QList<ClassicLayoutFamily>> &found)
{
    if (depth > classicLayoutMaxDepth || found) {
        return;
    }
    if (PosReplyText::isEscapedDocument(text)) {
        classicLayoutSearch(PosReplyText::unescape(std::move(text)), depth + 1, found);
        return;
    }
    ClassicLayoutLevel level;
    XmlChunkedReader::stream(text, level);
    if (level.fault) {
        throw StateError(QStringLiteral("Erro SOAP ao ler o XML do POS."));
    }
    if (level.families) {
        found = std::move(level.families);
        return;
    }
    if (level.joinedParts) {
        classicLayoutSearch(*std::move(level.joinedParts), depth + 1, found);
    }
    for (QString &held : level.nested) {
        if (found) {
            return;
        }
        classicLayoutSearch(std::move(held), depth + 1, found);
    }
}

QString classicLayoutSlashes(const QString &text)
{
    QString out = text.trimmed();
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

} // namespace

QList<ClassicLayoutFamily> ClassicPosRepository::parseLayout(const QString &text)
{
    std::optional<QList<ClassicLayoutFamily>> found;
    classicLayoutSearch(text, 0, found);
    if (!found) {
        throw KeyedError<StateError>(QStringLiteral("layoutNoCategories"));
    }
    return *found;
}

std::optional<QUrl> ClassicPosRepository::imageUri(const QString &text) const
{
    QString image = classicLayoutSlashes(text);
    if (image.isEmpty() || image == QLatin1String(".")) {
        return std::nullopt;
    }
    const QUrl address(image, QUrl::TolerantMode);
    if (!address.isValid()) {
        return std::nullopt;
    }
    if (!address.scheme().isEmpty()) {
        // A drive letter (c:/images/a.png) reads as a scheme and is refused with the rest.
        if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
            return std::nullopt;
        }
        QUrl secure = address;
        secure.setScheme(QStringLiteral("https"));
        return safeImageUri(secure);
    }
    // Relative to the back end's site: only its host (and port) count.
    QUrl site(classicLayoutSlashes(m_data.caminho), QUrl::TolerantMode);
    if (!site.isValid() || site.host().isEmpty()) {
        return std::nullopt;
    }
    site.setScheme(QStringLiteral("https"));
    site.setPath(QStringLiteral("/"));
    site.setQuery(QString());
    site.setFragment(QString());
    if (image.startsWith(QLatin1Char('/'))) {
        image.remove(0, 1);
    }
    // Only a path may follow: "/http://..", "/data:..", "/c:/.." or "///host/.." would leave
    // the site.
    const QUrl relative(image, QUrl::TolerantMode);
    if (!relative.isValid() || !relative.scheme().isEmpty() || !relative.authority().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QUrl> resolved = safeImageUri(site.resolved(relative));
    if (!resolved || resolved->scheme() != QLatin1String("https") || resolved->host() != site.host()
        || resolved->port() != site.port()) {
        return std::nullopt;
    }
    return resolved;
}

std::optional<QUrl> ClassicPosRepository::safeImageUri(const QUrl &address)
{
    // Rebuilt from its parts so no user information and no stray character survives.
    QUrl rebuilt;
    rebuilt.setScheme(address.scheme());
    rebuilt.setHost(address.host(QUrl::FullyDecoded));
    if (address.port() != -1) {
        rebuilt.setPort(address.port());
    }
    const QString path = address.path(QUrl::FullyEncoded);
    if (!path.isEmpty()) {
        const QStringList segments = path.split(QLatin1Char('/'));
        QStringList encoded;
        encoded.reserve(segments.size());
        for (const QString &segment : segments) {
            const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toUtf8());
            encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(decoded), "!$&'()*+,;=:@")));
        }
        QString joined = encoded.join(QLatin1Char('/'));
        if (!joined.startsWith(QLatin1Char('/')) && !rebuilt.host().isEmpty()) {
            joined.prepend(QLatin1Char('/'));
        }
        rebuilt.setPath(joined, QUrl::TolerantMode);
    }
    if (!address.query().isEmpty()) {
        rebuilt.setQuery(address.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (!address.fragment().isEmpty()) {
        rebuilt.setFragment(address.fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (rebuilt.isValid()) {
        return rebuilt;
    }
    const QUrl fallback(address.toString(QUrl::FullyEncoded).replace(QLatin1Char(' '), QStringLiteral("%20")),
                        QUrl::StrictMode);
    if (fallback.isValid()) {
        return fallback;
    }
    return std::nullopt;
}
