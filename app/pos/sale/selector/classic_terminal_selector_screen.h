#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/sale/classic_workspace_pages.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ClassicTableGridModel;
class ClassicTerminalSelectorRegistration;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The page on which the operator picks the table or order card of a sale. Pushed on the
// Navigator; popped with the position as text (a canonical table number, or the card code
// as typed), or none when the operator goes back.
class APP_EXPORT ClassicTerminalSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicTerminalSelectorScreen(ClassicPositionRequest request, QWidget *parent = nullptr);
    ~ClassicTerminalSelectorScreen() override;

    // The sale workspace's entry: pushes the page on the Navigator of `owner`.
    static QCoro::Task<std::optional<QString>> choose(QWidget *owner, ClassicPositionRequest request);

    static bool isCard(PosTerminal terminal);
    // "0" to the configured count, clamped to 1..999.
    static QStringList defaultTables(int count);
    static QString terminalName(PosTerminal terminal);

    QStringList tables() const { return m_tables; }
    QMap<QString, ClassicTableStatus> statuses() const { return m_statuses; }
    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    ClassicTableGridModel *tableModel() const { return m_tableModel; }

    // A key of the page's keypad: a digit, "C" or "⌫".
    void press(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildColumn();
    QWidget *buildSide();
    void relayout();
    void refresh();
    void numberChanged(const QString &text);
    void setError(std::optional<QString> error);
    void setMessage(std::optional<QString> message);
    void finish(const QString &position);
    void toggleRegistration();

    QCoro::Task<void> loadTables();
    QCoro::Task<void> select(std::optional<QString> value);
    QCoro::Task<void> scan();
    QCoro::Task<void> readRegistration();
    QCoro::Task<bool> registerCommand();

    ClassicPositionRequest m_request;
    PosText m_texts;
    bool m_card = false;
    QStringList m_tables;
    QMap<QString, ClassicTableStatus> m_statuses;
    bool m_statusesKnown = true;
    bool m_loading = false;
    bool m_registrationShown = false;
    bool m_finished = false;
    QString m_lastSeen;
    std::optional<QString> m_message;
    std::optional<QString> m_error;

    QBoxLayout *m_body = nullptr;
    QWidget *m_side = nullptr;
    QLineEdit *m_number = nullptr;
    QList<QPushButton *> m_keys;
    QPushButton *m_open = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_toggleRegistration = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_errorLabel = nullptr;
    QStackedWidget *m_tableArea = nullptr;
    QListView *m_tableView = nullptr;
    ClassicTableGridModel *m_tableModel = nullptr;
    ClassicTerminalSelectorRegistration *m_registration = nullptr;
};
