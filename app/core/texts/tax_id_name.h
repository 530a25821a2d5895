#pragma once

#include "platform/app_export.h"

#include <QString>

class PosText;

// The name of a customer's tax number: the one the company's country gives it (a Brazilian
// company asks for a CPF/CNPJ, a Portuguese one for a NIF, whatever the language), worded in
// the reader's language where that language names the same number.
namespace TaxIdName {
APP_EXPORT QString of(const PosText &texts, const QString &companyCountry);
// The refusal of an invalid tax number, naming it as of() does.
APP_EXPORT QString invalid(const PosText &texts, const QString &companyCountry);
// The ui text of `key`, a sentence about the tax number, naming it as of() does.
APP_EXPORT QString sentence(const PosText &texts, const QString &companyCountry, const QString &key);
}
