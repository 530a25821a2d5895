/*
 * Finds the blank line that ends a request's head, then reads the start line, the fields and the
 * announced body length from the bytes before it. Nothing is kept between calls, so a call starts
 * again from the first byte.
 */
#include "http_request_head.h"

HttpRequestHead HttpRequestHead::read(const QByteArray &received, qsizetype maximumBodyBytes)
{
    HttpRequestHead head;
    // The window lets a blank line start at maximumHeadBytes at the latest; one further on is not
    // found, and the head counts as too large.
    const qsizetype headerEnd = received.left(maximumHeadBytes + 4).indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        head.state = received.size() > maximumHeadBytes ? State::HeadTooLarge : State::Incomplete;
        return head;
    }
    const QList<QByteArray> lines = received.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    head.method = start.value(0);
    head.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        head.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qlonglong announced = value.toLongLong(&ok);
            // Beyond the bound (or beyond any number) is too large; junk or negative is no body.
            if (!ok && !value.isEmpty() && value.front() >= '0' && value.front() <= '9') {
                // bodyStart is still 0 on this return, while the refusal after the loop leaves
                // both bodyStart and length filled in.
                head.state = State::BodyTooLarge;
                return head;
            }
            head.length = ok ? qMax<qlonglong>(0, announced) : 0;
        }
    }
    head.bodyStart = headerEnd + 4;
    if (head.length > maximumBodyBytes) {
        head.state = State::BodyTooLarge;
        return head;
    }
    head.state = State::Complete;
    return head;
}
