#pragma once

// One HTTP request to the back end and what its SOAP envelope carries: the operation
// (element inside soap:Body), the session, the job's ComId, Action, Version and fields.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// An element of the request's job: its local name, attributes, text and children.
struct SoapNode
{
    QString name;
    QList<std::pair<QString, QString>> attributes;
    QString text; // the element's own text, without its children's
    QList<SoapNode> children;

    // Text of the first child named `childName`, or `fallback`.
    QString field(const QString &childName, const QString &fallback = {}) const;
    bool has(const QString &childName) const;
    // Every child named `childName`, in order.
    QList<SoapNode> all(const QString &childName) const;
    QString attribute(const QString &attributeName) const;
};

struct SoapRequest
{
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;
    QString operation; // local name of the element inside soap:Body
    QString action;    // text of the first Action element, escaped or not
    QString version;
    QString session;   // the operation's Session element, if any
    QString comId;     // the job's ComId attribute, if any
    SoapNode job;      // the job's "xml" element; the operation element when there is no job
    // SHA-256 (hex) of what the request asks: the operation element with everything below it,
    // without its Session and the job's ComId. A write resent under a new session (another
    // cashier, a sign-in again) has the same one; any other field, query or order does not.
    QString fingerprint;
    bool wellFormed = false;

    QByteArray header(const QByteArray &name) const;
    QString bodyText() const { return QString::fromUtf8(body); }
    // Text of the job's child `name`.
    QString field(const QString &name, const QString &fallback = {}) const { return job.field(name, fallback); }

    // Fills operation, action, version, session, comId, job and wellFormed from `body`.
    void parseBody();
};
