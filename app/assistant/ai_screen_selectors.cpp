/*
 * Lays out the selector bar and turns its state into a JqAiChoice on request. The model, program
 * and topic boxes show a label and keep the code as item data, and choice() reads those codes, so
 * the boxes themselves are the only store of the selection. The access level is used once, in the
 * constructor, to fill the topic box and to enable or disable two boxes. The questions box starts
 * disabled and is filled later through setTopQuestions() or setTopQuestionError().
 */
#include "assistant/ai_screen_selectors.h"

#include "assistant/ai_screen_choices.h"
#include "core/texts/pos_text.h"
#include "platform/ui/kivo_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {
QComboBox *aiSelector(const QString &name, const QList<AiScreenChoices::Choice> &choices, const QString &current,
                      bool translate, const PosText &texts, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const AiScreenChoices::Choice &choice : choices) {
        // The code travels as item data, so the choice does not depend on the language of the
        // label.
        box->addItem(translate ? texts.ui(choice.label) : choice.label, choice.code);
    }
    // findData() gives -1 for a code that is not listed; qMax turns that into 0, so the first
    // entry is selected instead of none.
    box->setCurrentIndex(qMax(0, box->findData(current)));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QLabel *aiCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(KivoStyle::onSurfaceVariant().name()));
    return label;
}
} // namespace

AiScreenSelectors::AiScreenSelectors(const QString &accessLevel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiSelectors"));
    const PosText texts = PosText::of(this);
    // A default-constructed choice supplies the codes selected at the start.
    const JqAiChoice initial;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceXs, KivoStyle::spaceM, KivoStyle::spaceXs);
    layout->setSpacing(KivoStyle::spaceS);

    auto *icon = new QLabel(QStringLiteral("✦"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 16pt; color: %1;").arg(KivoStyle::primary().name()));
    layout->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("Ovrena"), this);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(name);
    layout->addSpacing(KivoStyle::spaceL);

    const bool mayChoose = AiScreenChoices::mayChooseProgramAndTopic(accessLevel);
    layout->addWidget(aiCaption(texts.ui(QStringLiteral("aiModel")), this));
    m_models = aiSelector(QStringLiteral("aiModelBox"), AiScreenChoices::models(), initial.model, true, texts, this);
    layout->addWidget(m_models);
    layout->addWidget(aiCaption(texts.ui(QStringLiteral("aiProgram")), this));
    m_programs =
        aiSelector(QStringLiteral("aiProgramBox"), AiScreenChoices::programs(), initial.program, true, texts, this);
    // A disabled box still has a current item, so choice() reports its program all the same.
    m_programs->setEnabled(mayChoose);
    layout->addWidget(m_programs);
    layout->addWidget(aiCaption(texts.ui(QStringLiteral("aiTopic")), this));
    // The list depends on the level, so the initial topic may be absent; then the level's first
    // one is selected, for example Administrativo at level "2".
    m_topics = aiSelector(QStringLiteral("aiTopicBox"), AiScreenChoices::topicsFor(accessLevel), initial.module, true,
                          texts, this);
    m_topics->setEnabled(mayChoose);
    layout->addWidget(m_topics);

    m_questions = new QComboBox(this);
    m_questions->setObjectName(QStringLiteral("aiTopQuestionsBox"));
    m_questions->setPlaceholderText(texts.ui(QStringLiteral("aiTopQuestions")));
    // Index -1 selects nothing, which is what makes the placeholder visible.
    m_questions->setCurrentIndex(-1);
    m_questions->setEnabled(false);
    // Long questions are cut with an ellipsis, in the box and in its list.
    m_questions->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the size policy above, this bases the box's width hint on 24 characters
    // instead of its longest question.
    m_questions->setMinimumContentsLength(24);
    m_questions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_questions->view()->setTextElideMode(Qt::ElideRight);
    // activated comes only from the operator's own selection, not from clear() or
    // setCurrentIndex(), and it comes again when the same question is picked twice. The signal
    // carries the full text, even where the box shows it cut.
    connect(m_questions, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            Q_EMIT questionChosen(m_questions->itemText(index));
        }
    });
    layout->addWidget(m_questions, 1);
}

JqAiChoice AiScreenSelectors::choice() const
{
    JqAiChoice choice;
    choice.model = m_models->currentData().toString();
    choice.module = m_topics->currentData().toString();
    choice.program = m_programs->currentData().toString();
    return choice;
}

void AiScreenSelectors::setTopQuestions(const QStringList &questions)
{
    m_questions->clear();
    m_questions->addItems(questions);
    // Leaves no question selected, so the box shows its caption and not the first entry.
    m_questions->setCurrentIndex(-1);
    // An earlier setTopQuestionError() may have put its message here, so the caption is set again.
    m_questions->setPlaceholderText(PosText::of(this).ui(QStringLiteral("aiTopQuestions")));
    m_questions->setEnabled(!questions.isEmpty());
}

void AiScreenSelectors::setTopQuestionError(const QString &text)
{
    m_questions->clear();
    m_questions->setCurrentIndex(-1);
    // With the box empty and nothing selected, the placeholder is the place where the message can
    // be read.
    m_questions->setPlaceholderText(text);
    m_questions->setToolTip(text);
    m_questions->setEnabled(false);
}
