#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class ClassicPaymentDocument;

// The payment page's customer: the tax id typed and accepted, and the customer it names.
// Owned by the payment state, which is told of every change.
class APP_EXPORT ClassicPaymentCustomer
{
public:
    ClassicPaymentCustomer(const ClassicPaymentScreenArgs &args, std::function<void()> changed);

    const std::optional<PosEntitySearchResult> &customer() const { return m_customer; }

    // Text fields; the widgets are their source, so setting one tells nothing.
    QString customerName() const { return m_name; }
    void setCustomerName(const QString &text) { m_name = text; }
    QString customerEmail() const { return m_email; }
    void setCustomerEmail(const QString &text) { m_email = text; }
    QString taxId() const { return m_taxId; }
    void setTaxIdText(const QString &text) { m_taxId = text; }

    QString companyCountry() const { return m_country; }
    QString validatedTaxId() const { return m_validatedTaxId; }
    bool validatingTaxId() const { return m_validatingTaxId; }
    void setValidatingTaxId(bool validating);
    bool showCustomerEmail() const;
    // Drops a customer whose tax id no longer matches, and the accepted tax id once changed.
    void taxIdChanged(const QString &text);
    // Whether the tax-id field holds a text not yet accepted.
    bool taxIdNeedsCheck() const;
    bool isFinalConsumerTaxId(const QString &taxId) const;
    void acceptFinalConsumer(const QString &taxId);
    // The lookup's answer for `taxId`: the customer, or none (name and e-mail emptied).
    void acceptCustomerLookup(const QString &taxId, const std::optional<PosEntitySearchResult> &customer);

    // What the chosen document still needs of the customer before it may be issued.
    std::optional<QString> customerProblem(const ClassicPaymentDocument &document) const;

private:
    Q_DISABLE_COPY_MOVE(ClassicPaymentCustomer)

    void startCustomer(const ClassicPaymentScreenArgs &args);

    std::function<void()> m_changed;
    std::optional<PosEntitySearchResult> m_customer;
    QString m_taxId;
    QString m_name;
    QString m_email;
    QString m_country;
    QString m_validatedTaxId;
    bool m_validatingTaxId = false;
};
