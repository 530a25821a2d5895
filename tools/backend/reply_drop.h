#pragma once

// Which replies the local back end loses on purpose, after their request was applied, so that
// a client's retry after a lost reply can be tried by hand. Written "NAME" or "NAME:COUNT":
// NAME is an action ("POS.PartialClose", "Agenda.Create") or an action and the job's
// operation joined by a dot ("KIVO.Create"); COUNT (1 when left out) is how many matching
// replies are lost, the first ones to come.

#include "soap_request.h"

#include <QString>

#include <optional>

class ReplyDrop
{
public:
    ReplyDrop() = default;
    // Nothing for an empty text; nullopt when the text cannot be read.
    static std::optional<ReplyDrop> parse(const QString &text);

    // True when this request's reply is to be lost; counts it.
    bool take(const SoapRequest &request);
    bool matches(const SoapRequest &request) const;
    int remaining() const { return m_remaining; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    int m_remaining = 0;
};
