#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The second language a printed sales document may carry.
class APP_EXPORT PosDocumentLanguage
{
public:
    enum Value {
        none,
        ptPt,
        ptBr,
        esEs,
        glEs,
        caEs,
        euEs,
        frFr,
        itIt,
        deDe,
        enGb,
        enUs,
        itCh,
        deCh,
        frCh,
        nlNl,
        frBe,
        nlBe,
        gaIe,
        deAt,
    };

    constexpr PosDocumentLanguage(Value value = none) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const PosDocumentLanguage &other) const = default;

    // The 20 values in offering order.
    static QList<PosDocumentLanguage> values();

    QString label() const;
    std::optional<QLocale> locale() const;
    // Upper-case code the document layout picks its titles by; none for `none`.
    std::optional<QString> code() const;
    // language_COUNTRY ("de_AT"); none for `none`.
    std::optional<QString> localeKey() const;
    std::optional<QString> emailLanguageCode() const;
    QString resolveEmailLanguageCode(const QString &fallback) const;

private:
    Value m_value;
};
