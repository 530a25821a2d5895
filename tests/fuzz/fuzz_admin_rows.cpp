// The administration page's readings of reply rows: entries, series cards, the edit dialog's
// fields, the write confirmation and the user form's starting values.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/admin/admin_rows.h"
#include "platform/data/xml_document.h"

// Parses the input as XML, joins its Empresa rows into one list and puts each row through the
// AdminRows readings, in Portuguese and with an empty language. Input that does not parse ends the
// run early. Readings with a fixed rule are checked on the spot, while those under a (void) cast
// are only run. The loops also gather the rows' Confirmado flags, which the last check holds
// against the answer for the whole list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The byte array borrows data without copying it, so it must not outlive this call.
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    // As the client joins an Admin reply: the Empresa rows, then the numbered groups.
    Rows rows = QuenzorService::rows(*document, QStringLiteral("Empresa"));
    for (int group = 1; group <= 3; ++group) {
        rows += QuenzorService::rows(*document, QStringLiteral("Empresa%1").arg(group));
    }
    bool anyConfirmed = false;
    for (const AdminRows::Language &language : {AdminRows::Language(QStringLiteral("PT")), AdminRows::Language(QString())}) {
        for (const Row &row : std::as_const(rows)) {
            (void)AdminRows::typeTitle(row);
            (void)AdminRows::typeSubtitle(row, language);
            const AdminRows::SeriesCard card = AdminRows::seriesCard(row, language);
            FuzzInput::require(card.at.startsWith(QStringLiteral("AT: ")), "the AT line starts with its label");
            (void)AdminRows::sendQuestion(row, row.value(QStringLiteral("Tipo_Documento")), language);
            // Creating is tried for a series only; the pair "no series, create" is left out.
            for (const auto &[isSeries, create] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
                const AdminRows::EditForm form = AdminRows::editForm(row, isSeries, create, language);
                const Row result = AdminRows::editResult(form.fields, form.active);
                FuzzInput::require(result.keys().last() == u"Activo", "the switch is sent last");
                FuzzInput::require(result.size() == form.fields.size() + 1, "every field is sent once");
            }
            for (const QString &support : {QStringLiteral("suporte"), QString()}) {
                const AdminRows::UserConfigStart start = AdminRows::userConfigStart(row, support);
                // The size test is needed because these are text comparisons: "10" sorts between
                // "0" and "5" and would pass without it.
                FuzzInput::require(!start.shownLevel || (start.shownLevel->size() == 1 && *start.shownLevel >= u"0"
                                                         && *start.shownLevel <= u"5"),
                                   "the level shown is one of 0 to 5 or none");
                // An absent level never equals "0", so this also demands that a level is shown.
                FuzzInput::require(!start.fixedZero || start.shownLevel == QStringLiteral("0"),
                                   "the support account shows level 0");
                FuzzInput::require(!(support.isEmpty() && start.fixedZero), "no setting matches nobody");
            }
            anyConfirmed = anyConfirmed || AdminRows::flag(row.value(QStringLiteral("Confirmado")));
        }
    }
    // With no rows anyConfirmed stays false, so an empty reply must not count as confirmed.
    FuzzInput::require(AdminRows::confirmed(rows) == anyConfirmed, "a write is confirmed by some row alone");
    return 0;
}
