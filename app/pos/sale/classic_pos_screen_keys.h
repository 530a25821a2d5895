#pragma once

#include "platform/app_export.h"

#include <QObject>
#include <QString>

#include <array>

class ClassicButton;
class ClassicCanvas;
class PosText;

// The ten command buttons and the fifteen keys of the sale screen. Both hand their fixed
// Portuguese key to the screen; none acts while the owner is busy.
class APP_EXPORT ClassicPosScreenKeys : public QObject
{
    Q_OBJECT
public:
    static constexpr int commandCount = 10;
    static constexpr int keyCount = 15;

    struct State
    {
        bool busy = false;
        bool entryOnly = false;
        QString command; // "I" or "E"
    };

    explicit ClassicPosScreenKeys(ClassicCanvas *canvas);

    void setTexts(const PosText &text);
    void update(const State &state);

    ClassicButton *commandButton(int index) const { return m_commands.at(index); }
    ClassicButton *key(int index) const { return m_keys.at(index); }
    // The action key of a command button and of a keypad key.
    static QString commandKey(int index);
    static QString keypadKey(int index);

Q_SIGNALS:
    void commandPressed(QString key);
    void keyPressed(QString key);

private:
    std::array<ClassicButton *, commandCount> m_commands{};
    std::array<ClassicButton *, keyCount> m_keys{};
    State m_state;
    // The close key pays on a table terminal and ends the waiter's entry on an entry terminal.
    QString m_closeCaption;
    QString m_entryCloseCaption;
};
