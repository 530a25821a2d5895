#pragma once

#include <QString>

enum class EntityTaxIdStatus {
    empty,         // no tax id was given
    invalid,       // fails the local rule of its country
    unchecked,     // passes locally; not a country VIES knows, so it was not asked
    checked,       // VIES confirmed it, or a Portuguese final-consumer id
    notRegistered, // VIES says the number is not valid for intra-EU trade
    unavailable,   // VIES did not answer, or gave no usable answer
};

struct EntityTaxIdResult
{
    EntityTaxIdStatus status = EntityTaxIdStatus::empty;
    // Filled only by a VIES confirmation.
    QString name;
    QString address;
};
