/*
 * Lays out the row above the files: a description field, the button that chooses a file, the
 * chosen name and the button that adds it. It sends nothing itself; the two buttons only raise
 * signals, and showState() sets what can be pressed from the file name and the upload flag.
 */
#include "entities/office/entity_file_header.h"

#include "controls/fit_width.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

EntityFileHeader::EntityFileHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityFileHeader"));
    auto *flow = new FlowLayout(KivoStyle::spaceM, KivoStyle::spaceS, FlowLayout::Placement::left, this);
    flow->setContentsMargins(0, 0, 0, 0);

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("entityFileDescription"));
    m_description->setPlaceholderText(QStringLiteral("Descrição"));
    m_description->setMaxLength(250);
    // Qt returns null when there is no screen; a width of 1280 is then assumed. The field's width
    // is worked out once, here, and does not follow later screen changes.
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_description->setFixedWidth(jqFitWidth(screen ? screen->availableGeometry().width() : 1280, 300));
    flow->addWidget(m_description);

    m_choose = new QPushButton(KivoIcons::attach(KivoStyle::primary()), QStringLiteral("Escolher ficheiro"), this);
    m_choose->setObjectName(QStringLiteral("entityFileChoose"));
    KivoStyle::setKind(m_choose, KivoStyle::Kind::outlinedButton);
    connect(m_choose, &QPushButton::clicked, this, &EntityFileHeader::chooseRequested);
    flow->addWidget(m_choose);

    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("entityFileName"));
    flow->addWidget(m_file);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("entityFileAdd"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::filledButton);
    connect(m_add, &QPushButton::clicked, this, &EntityFileHeader::addRequested);
    flow->addWidget(m_add);

    // The label and the add button were made without text; this gives them their first one.
    showState(QString(), false);
}

void EntityFileHeader::showState(const QString &fileName, bool uploading)
{
    // Field and chooser are locked during an upload, so what is shown stays what was sent.
    m_description->setReadOnly(uploading);
    m_choose->setEnabled(!uploading);
    m_file->setText(fileName.isEmpty() ? QStringLiteral("Nenhum ficheiro selecionado") : fileName);
    m_add->setText(uploading ? QStringLiteral("A guardar…") : QStringLiteral("Adicionar"));
    // Adding needs a file name and no upload under way: "a.pdf" with `uploading` true leaves the
    // button off.
    m_add->setEnabled(!fileName.isEmpty() && !uploading);
}

QString EntityFileHeader::description() const
{
    return m_description->text();
}

void EntityFileHeader::clearDescription()
{
    m_description->clear();
}
