#include "platform/data/xml_chunked_reader.h"

namespace {

constexpr qsizetype kXmlChunkedReaderPiece = 64 * 1024;

} // namespace

XmlChunkedReader::XmlChunkedReader(QStringView text)
    : m_text(text)
{
    feed();
}

void XmlChunkedReader::feed()
{
    qsizetype end = qMin(m_fed + kXmlChunkedReaderPiece, m_text.size());
    // A surrogate pair stays in one piece: each piece is converted on its own.
    if (end < m_text.size() && m_text[end - 1].isHighSurrogate()) {
        ++end;
    }
    m_reader.addData(m_text.mid(m_fed, end - m_fed).toString());
    m_fed = end;
}

QXmlStreamReader::TokenType XmlChunkedReader::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::Invalid && m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
            && m_fed < m_text.size()) {
            feed();
            continue;
        }
        return token;
    }
}
