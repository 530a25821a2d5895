// The office records' readings of reply rows: the document header merge, the catalogue's
// category items, the customer/supplier list's cells and the editors' keys.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/office_record_rows.h"
#include "office_registration.h"
#include "platform/data/xml_document.h"

// Reads the input as XML and takes the rows under "Empresa"; input that does not parse ends the
// run early. Row by row it checks the header merge, the list cells and the editor keys, then hands
// the whole list to the category items and the saved document number. Any row may come in any
// role, so the readers must cope with fields that do not belong to them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData wraps the input without copying it, so the array must not outlive this call.
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    // The static initialiser registers the modules once per process, at the first input that
    // parses; it has to come before the editors are looked up below.
    static const bool registered = (registerOfficeModules(), true); // the modules' record editors
    Q_UNUSED(registered);
    const Rows rows = QuenzorService::rows(*document, QStringLiteral("Empresa"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        // The next row serves as the header, wrapping at the end: of three rows, row 2 is merged
        // with row 0, and a single row with itself.
        const Row &header = rows[(i + 1) % rows.size()];
        const Row merged = OfficeRecordRows::mergeDocumentHeader(row, header);
        for (const auto &[key, value] : header) {
            FuzzInput::require(merged.contains(key), "a merged row holds every header key");
            // Only a blank name may give way to the list's.
            FuzzInput::require(merged.value(key) == value || (key == u"Nome" && value.trimmed().isEmpty()),
                               "the header's values win");
        }
        for (const QStringList &keys : OfficeRecordRows::entityListKeys()) {
            const QString cell = OfficeRecordRows::presentText(row, keys);
            FuzzInput::require(cell == cell.trimmed(), "a cell is shown trimmed");
        }
        for (const char *root : {"Document", "Entity", "Catalog", "Category"}) {
            const OfficeRecordEditor *editor = officeRecordEditor(QString::fromLatin1(root));
            FuzzInput::require(editor, "every editor is registered");
            for (const bool isNew : {false, true}) {
                FuzzInput::require(editor->key(row, isNew).startsWith(editor->prefix), "an editor key starts with its prefix");
            }
        }
    }
    for (const LookupValue &item : OfficeRecordRows::categoryItems(rows)) {
        FuzzInput::require(!item.code.trimmed().isEmpty(), "a category item's code is never blank");
        FuzzInput::require(!item.label.trimmed().isEmpty(), "a category item always has a label");
    }
    (void)OfficeRecordRows::savedDocumentNumber(rows);
    return 0;
}
