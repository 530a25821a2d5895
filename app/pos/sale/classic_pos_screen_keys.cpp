/*
 * Builds two blocks of buttons on a canvas, the commands in two rows of five and the keypad three
 * wide, and turns their presses into signals that carry a text key. Two constant tables drive it:
 * the same index picks the table row, the button and the key it sends. The constructor creates the
 * buttons, setTexts() supplies captions and update() supplies the state. Either of these may come
 * first, because the close key's caption depends on both and each call keeps its half for the
 * other.
 */
#include "pos/sale/classic_pos_screen_keys.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"

namespace {

struct Command
{
    const char16_t *key;
    const char *caption; // ui text key
    const char *name;
    // False hides the button while State::entryOnly is set.
    bool onEntryTerminals;
};

// Position matters: update() marks rows 0 and 1 as selected for "I" and "E", and the constructor
// lays the rows out five to a line.
constexpr std::array<Command, ClassicPosScreenKeys::commandCount> commands{{
    {u"Inserir", "insert", "command-insert", true},
    {u"Eliminar", "delete", "command-delete", true},
    {u"Elim. tudo", "deleteAllShort", "command-delete-all", true},
    {u"Entidades", "entities", "command-entities", false},
    {u"Artigos", "products", "command-products", true},
    {u"KeyPad", "keypad", "command-keypad", true},
    {u"Copiar", "copy", "command-copy", false},
    {u"Relatórios", "reports", "command-reports", false},
    {u"Histórico", "history", "command-history", false},
    {u"Outros", "others", "command-others", true},
}};

constexpr std::array<const char16_t *, ClassicPosScreenKeys::keyCount> keys{
    u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"C", u"0", u",", u"*", u"Fechar", u"Quick"};

// Both are positions in `keys` and must move with that table.
constexpr int closeKey = 13;
constexpr int quickKey = 14;

QString keyName(int index)
{
    switch (index) {
    case 11:
        return QStringLiteral("key-comma");
    case 12:
        return QStringLiteral("key-multiply");
    case closeKey:
        return QStringLiteral("key-close");
    case quickKey:
        return QStringLiteral("key-quick");
    default:
        return QStringLiteral("key-") + QString::fromUtf16(keys.at(index));
    }
}

} // namespace

ClassicPosScreenKeys::ClassicPosScreenKeys(ClassicCanvas *canvas)
    : QObject(canvas)
{
    for (int i = 0; i < commandCount; ++i) {
        auto *button = new ClassicButton;
        button->setObjectName(QString::fromLatin1(commands.at(i).name));
        button->setSprite(QStringLiteral("pos_botoes_cinza_peq.png"));
        button->setFontSize(12);
        // Command 7 is column 2, row 1, and so lands at 640, 44.
        canvas->place(button, {480.0 + 80.0 * (i % 5), 14.0 + 30.0 * (i / 5), 75, 25});
        m_commands[i] = button;
    }
    for (int i = 0; i < keyCount; ++i) {
        auto *button = new ClassicButton;
        button->setObjectName(keyName(i));
        button->setLabel(QString::fromUtf16(keys.at(i)));
        button->setSprite(i == closeKey   ? QStringLiteral("pos_botoes_linha_c_peq.png")
                          : i == quickKey ? QStringLiteral("pos_botoes_linha_e_peq.png")
                                          : QStringLiteral("pos_botoes_azul_peq.png"));
        button->setFontSize(i == closeKey ? 15 : 14);
        // Key 13 is column 1, row 4, and so lands at 344, 290.
        canvas->place(button, {284.0 + 60.0 * (i % 3), 90.0 + 50.0 * (i / 3), 55, 45});
        m_keys[i] = button;
    }
    update({});
}

QString ClassicPosScreenKeys::commandKey(int index)
{
    return QString::fromUtf16(commands.at(index).key);
}

QString ClassicPosScreenKeys::keypadKey(int index)
{
    return QString::fromUtf16(keys.at(index));
}

void ClassicPosScreenKeys::setTexts(const PosText &text)
{
    for (int i = 0; i < commandCount; ++i) {
        m_commands[i]->setLabel(text.ui(QString::fromLatin1(commands.at(i).caption)));
    }
    m_closeCaption = text.ui(QStringLiteral("close"));
    m_entryCloseCaption = text.ui(QStringLiteral("closeEntry"));
    // Uses the state kept by the last update(), so new texts do not turn an entry terminal's
    // caption back.
    m_keys[closeKey]->setLabel(m_state.entryOnly ? m_entryCloseCaption : m_closeCaption);
    m_keys[quickKey]->setLabel(text.ui(QStringLiteral("quick")));
}

void ClassicPosScreenKeys::update(const State &state)
{
    m_state = state;
    for (int i = 0; i < commandCount; ++i) {
        ClassicButton *button = m_commands[i];
        // A hidden command leaves its place empty.
        button->setVisible(!state.entryOnly || commands.at(i).onEntryTerminals);
        button->setSelected((i == 0 && state.command == u"I") || (i == 1 && state.command == u"E"));
        const QString key = commandKey(i);
        // While busy the button gets an empty function instead of the emitter. The key is captured
        // by value because the local is gone when the press comes.
        button->setAction(state.busy ? std::function<void()>() : [this, key] { Q_EMIT commandPressed(key); });
    }
    // Before setTexts() an empty caption would wipe the label given in the constructor.
    if (!m_closeCaption.isEmpty()) {
        m_keys[closeKey]->setLabel(state.entryOnly ? m_entryCloseCaption : m_closeCaption);
    }
    for (int i = 0; i < keyCount; ++i) {
        ClassicButton *button = m_keys[i];
        button->setVisible(i != quickKey || !state.entryOnly);
        const QString key = keypadKey(i);
        button->setAction(state.busy ? std::function<void()>() : [this, key] { Q_EMIT keyPressed(key); });
    }
}
