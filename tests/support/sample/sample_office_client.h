#pragma once

// The sample back end on a database file of its own, signed in as "demo" to company "x" and
// spoken to with raw requests, as the office and the point of sale send them.

#include "sample_backend.h"
#include "soap_test_rows.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

using SampleFieldList = QList<std::pair<QString, QString>>;

class SampleOfficeClient
{
public:
    // `reset` seeds the file anew.
    explicit SampleOfficeClient(const QString &path, bool reset = false);

    // The fields as plain elements, their values escaped.
    static QString fieldsXml(const SampleFieldList &fields);

    // One request; `fields` is the XML after Page, `comId` empty for a fresh one.
    SoapReply send(const QString &operation, const QString &action, const QString &query, const QString &fields = {},
                   int page = 0, const QString &comId = {});
    // The rows of one JQ request.
    QList<SoapNode> rows(const QString &action, const QString &query, const SampleFieldList &fields = {}, int page = 0,
                         const QString &rowName = QStringLiteral("Empresa"));
    // Every row of a list over all its pages.
    QList<SoapNode> all(const QString &action, const QString &query, const SampleFieldList &fields = {});
    // The point of sale's rows of `action`, which travel escaped inside its result.
    QList<SoapNode> posRows(const QString &action, const QString &query = {});
    // A reply's whole text, its children's included: the point of sale's rows sit below the job.
    static QString wholeText(const SoapNode &node);
    // Whether a row has `value` under `key`.
    static bool hasRow(const QList<SoapNode> &rows, const QString &key, const QString &value);
    // The first value of a query on the stored tables, or "<none>".
    QString scalar(const QString &sql) const;

    SampleBackend &backend() { return m_backend; }
    const QString &session() const { return m_session; }
    // A print token for this client's session, as the A4 page's address carries it.
    QByteArray printToken();
    // A request id not used before by this client.
    QString freshComId() { return QStringLiteral("t-%1").arg(++m_comIds); }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

// A sample database seeded once in a folder of its own; fresh() copies it, which is quicker than
// seeding again.
class SeededSampleFile
{
public:
    void seed();
    // A new copy at path().
    QString fresh() const;
    // The working copy tests open and reopen.
    QString path() const { return m_folder.filePath(QStringLiteral("office.sqlite")); }

private:
    QString seeded() const { return m_folder.filePath(QStringLiteral("seeded.sqlite")); }

    QTemporaryDir m_folder;
};
