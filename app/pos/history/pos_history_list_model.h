#pragma once

#include "platform/app_export.h"
#include "platform/ui/record_table_model.h"
#include "pos/models/pos_history_document.h"

// The history documents the search lets through, one card each.
class APP_EXPORT PosHistoryListModel final : public RecordTableModel<PosHistoryDocument>
{
public:
    enum Role {
        HeadlineRole = Qt::UserRole, // display number, then the date when there is one
        CustomerRole,
        TotalRole, // "-" when blank
    };

    explicit PosHistoryListModel(QObject *parent = nullptr);

    static QString headline(const PosHistoryDocument &document, const PosHistoryDocument::Words &words = {});
    // The words of a card without type or series, in the screen's language.
    void setWords(PosHistoryDocument::Words words) { m_words = std::move(words); }

protected:
    int columns() const override { return 1; }
    QVariant cell(const PosHistoryDocument &document, int column, int role) const override;

private:
    PosHistoryDocument::Words m_words;
};
