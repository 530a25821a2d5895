#include "platform/data/xml_text_share.h"

QString *XmlTextShare::slotFor(QStringView text)
{
    // An empty text is not held: its string (null or not) stays what its reader made it.
    if (text.isEmpty() || text.size() > longestShared) {
        return nullptr;
    }
    size_t hash = size_t(text.size());
    for (const QChar c : text) {
        hash = hash * 31 + c.unicode();
    }
    return &m_held[(hash ^ (hash >> 9)) % m_held.size()];
}

QString XmlTextShare::share(QStringView text)
{
    QString *held = slotFor(text);
    if (!held) {
        return text.toString();
    }
    if (*held != text) {
        *held = text.toString();
    }
    return *held;
}

QString XmlTextShare::share(const QString &text)
{
    QString *held = slotFor(text);
    if (!held) {
        return text;
    }
    if (*held != text) {
        *held = text;
    }
    return *held;
}
