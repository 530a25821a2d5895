#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "pos/models/global_data.h"
#include "pos/models/produto_pos.h"

#include <QCoroTask>
#include <QDialog>
#include <QMetaType>
#include <QString>

#include <optional>

class ClassicArticleResultModel;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QToolButton;

Q_DECLARE_METATYPE(ProdutoPos)

// Finds an article of the back end by reference, code or description, typed or scanned.
// Shown as a dialog route; popped with the chosen ProdutoPos, or none when cancelled.
class APP_EXPORT ClassicArticleSearchDialog : public QDialog
{
    Q_OBJECT
public:
    // At most this many articles of one reply are listed.
    static constexpr int kShownArticles = 100;

    ClassicArticleSearchDialog(GlobalData data, QString entityCode, QWidget *parent = nullptr);

    // The sale workspace's entry: shows the dialog on the Navigator of `owner`.
    static QCoro::Task<std::optional<ProdutoPos>> pick(QWidget *owner, GlobalData data, QString entityCode);

    // Searches with the field's text; a newer search makes an older reply count for nothing.
    void runSearch();
    // Reads a barcode and searches with it.
    void scan();

    bool loading() const { return m_loading; }
    std::optional<QString> message() const { return m_message; }
    ClassicArticleResultModel *results() const { return m_results; }

Q_SIGNALS:
    // A reply (or failure) came back; `applied` is false when a newer search overtook it.
    void replyHandled(bool applied);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> scanAndSearch();
    void choose(const QModelIndex &index);
    void refresh();

    GlobalData m_data;
    QString m_entityCode;
    PosText m_texts;
    LatestOnly m_requests;
    bool m_loading = false;
    std::optional<QString> m_message;

    QLineEdit *m_field = nullptr;
    QToolButton *m_scanButton = nullptr;
    QToolButton *m_searchButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_messageLabel = nullptr;
    QListView *m_list = nullptr;
    ClassicArticleResultModel *m_results = nullptr;
};
