#pragma once

#include "core/client/quenzor_action_id.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/plugins/file_chooser.h"
#include "repair/board/card/kanban_card_data.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_field.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KanbanService;

// What the operator typed or chose on the tabs after Data; kept across tab switches.
struct KanbanTabInputs
{
    QString selectedUser;
    bool coOwner = false;
    QString recipient;
    QString noteText;
    std::optional<PickedFile> pickedFile;
    QString fileDescription;
    QString address;
    QString latitude;
    QString longitude;
    QString mapAddress;
    QString linkUrl;
    QString linkNote;
};

// One card's dialog without its widgets: the tabs' reads (each at most once at a time, kept
// until forced), one write at a time with the back end's confirmation, the Data tab's texts,
// its save and the hold toggle. A reply that ends after close() changes nothing.
class APP_EXPORT KanbanCardDialogState : public QObject
{
    Q_OBJECT
public:
    enum Tab { data = 0, users, notes, files, history, maps, links, tabCount };
    enum class SaveResult { nothing, saved, refused };

    KanbanCardDialogState(std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups,
                          QObject *parent = nullptr);

    // The operation that reads `tab` ("Users", "Notes", ...); empty for the Data tab.
    static QString readOperation(int tab);
    static QString title(int tab);

    // Reads `tab` unless its read runs or (without `force`) it has been read.
    QCoro::Task<void> load(int tab, bool force = false);
    // One confirmed write for the card, then a forced read of `tab`; false when refused,
    // failed or not confirmed (the message line says why).
    QCoro::Task<bool> perform(QString operation, Row fields, int tab);
    // Checks the Data tab and sends its changes.
    QCoro::Task<SaveResult> save();
    // save() for a button.
    QCoro::Task<void> saveFromButton();
    // Puts the card on hold or releases it. Unsaved Data edits are saved first; when that save
    // does not go through, the hold is not sent.
    QCoro::Task<void> toggleHold(bool wait);
    // The tabs' writes: each through perform(), clearing its inputs as the tab asks once
    // confirmed. A row without the key its write sends, or a question answered no, sends nothing.
    QCoro::Task<void> addUser();
    QCoro::Task<void> deleteUser(Row row);
    QCoro::Task<void> addNote();
    QCoro::Task<void> react(Row row, bool like);
    QCoro::Task<void> addFile();
    QCoro::Task<void> deleteFile(Row row);
    QCoro::Task<void> saveMaps();
    QCoro::Task<void> addLink();
    QCoro::Task<void> deleteLink(Row row);
    // Deletes the card after asking; true once the back end confirmed it (the dialog then closes).
    QCoro::Task<bool> deleteCard();
    // Whoever created the card may change and delete it; a card naming no creator is left to the back end.
    bool mayChange() const;
    // Opens a file's or link's address in the browser; a failure goes to the message line.
    QCoro::Task<void> openUrl(QString text);
    // Lets the operator pick the file to attach: 1 byte to 4 MB, else refused in the message line.
    QCoro::Task<void> chooseFile();
    // "Ver no mapa": the map follows the typed address.
    void showTypedAddress();

    // Asks the operator a yes/no question; without one, every question is answered no.
    using Confirm = std::function<QCoro::Task<bool>(QString)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    KanbanTabInputs &inputs() { return m_inputs; }
    const KanbanTabInputs &inputs() const { return m_inputs; }

    // The dialog has closed: replies still to come change nothing.
    void close() { m_closed = true; }

    void setText(const QString &fieldId, const QString &text);
    void setTabIndex(int tab);

    const KanbanCard &card() const { return m_card; }
    const std::shared_ptr<KanbanService> &client() const { return m_client; }
    const Rows &lookups() const { return m_lookups; }
    QString user() const;
    const QList<KanbanField> &fields() const { return m_fields; }
    const KanbanDataDraft &draft() const { return m_draft; }
    const QHash<QString, QString> &inputErrors() const { return m_inputErrors; }
    // Rows of a read tab; none before its first read.
    std::optional<Rows> rows(int tab) const;
    std::optional<QString> tabError(int tab) const;
    bool loading(int tab) const { return m_loadingTabs.contains(tab); }
    bool writing() const { return m_writing; }
    bool changed() const { return m_changed; }
    bool waiting() const { return m_waiting; }
    bool canceled() const;
    int tabIndex() const { return m_tabIndex; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    // Good news (a kept write applied), shown while there is no error.
    std::optional<QString> noticeText() const { return m_errorText ? std::nullopt : m_noticeText; }
    // What a data save or a note left unanswered and kept on disk held: typed values equal to it
    // are no unsaved edits, since they come back with the card.
    const QString &keptSave() const { return m_keptSave; }
    const QString &keptNote() const { return m_keptNote; }
    // The header's "GRAVAR" may run.
    bool canSave() const;
    // The Data tab's own "GRAVAR" may run.
    bool canSaveData() const;
    // Counts the Data reads applied, so the Data tab knows when to build its inputs again.
    int fieldsGeneration() const { return m_fieldsGeneration; }

Q_SIGNALS:
    void stateChanged();

private:
    bool gone() const { return m_closed; }
    void fillPlace();
    QCoro::Task<bool> confirmed(QString question);
    QCoro::Task<bool> send(QuenzorActionId *id, QString operation, Row fields, QString comId);
    QCoro::Task<void> deleteRow(QString operation, std::optional<Row> fields, QString question, int tab);

    std::shared_ptr<KanbanService> m_client;
    KanbanCard m_card;
    Rows m_lookups;
    QList<KanbanField> m_fields;
    KanbanDataDraft m_draft;
    QHash<QString, QString> m_inputErrors;
    QHash<int, Rows> m_rows;
    QHash<int, QString> m_tabErrors;
    QSet<int> m_loadingTabs;
    bool m_writing = false;
    // The write in progress (a note, a user, a save...): sent again with the same values after
    // a lost reply, it carries the same id, so it is applied once.
    QuenzorActionId m_writeId;
    Row m_writeFields; // as m_writeId's write first went
    QuenzorActionId m_deleteId;
    bool m_changed = false;
    bool m_waiting = false;
    bool m_closed = false;
    bool m_keptResent = false;
    int m_tabIndex = 0;
    int m_fieldsGeneration = 0;
    std::optional<QString> m_errorText;
    std::optional<QString> m_noticeText;
    // The data save under way carries an access code: it is held here only, never on disk.
    bool m_saveSecret = false;
    QString m_keptSave;
    QString m_keptNote;
    KanbanTabInputs m_inputs;
    Confirm m_confirm;
};
