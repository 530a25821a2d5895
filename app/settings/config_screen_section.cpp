/*
 * Builds the card, heading and column that the settings sections share, plus small helpers for
 * their fields. The constructor creates the column with the heading on top, and a derived section
 * adds its fields below in the order it wants them shown. Widgets made here are children of the
 * section and are deleted with it.
 */
#include "settings/config_screen_section.h"

#include "platform/ui/kivo_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ConfigScreenSection::ConfigScreenSection(const QString &objectName, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL + 2, KivoStyle::spaceXl, KivoStyle::spaceXl);
    m_body->setSpacing(KivoStyle::spaceM);
    m_heading = new QLabel(this);
    KivoStyle::setKind(m_heading, KivoStyle::Kind::heading);
    m_body->addWidget(m_heading);
}

void ConfigScreenSection::setHeading(const QString &text)
{
    m_heading->setText(text);
}

// Appends the row to the column at once, so the moment of the call fixes its place. No button
// group is set up: a click toggles just its own button, and the section must set all the marks
// from its draft afterwards.
QList<QPushButton *> ConfigScreenSection::choiceRow(const QStringList &objectNames)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QList<QPushButton *> buttons;
    for (qsizetype i = 0; i < objectNames.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(objectNames.at(i));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        KivoStyle::setKind(button, KivoStyle::Kind::segment);
        const bool first = i == 0;
        const bool last = i == objectNames.size() - 1;
        // The position decides the shape: two names give first and last, three give first, middle
        // and last, and a single one gives only.
        KivoStyle::setSegmentEnd(button, first && last ? KivoStyle::SegmentEnd::only
                                         : first       ? KivoStyle::SegmentEnd::first
                                         : last        ? KivoStyle::SegmentEnd::last
                                                       : KivoStyle::SegmentEnd::middle);
        row->addWidget(button);
        buttons.append(button);
    }
    row->addStretch();
    m_body->addLayout(row);
    return buttons;
}

// Unlike choiceRow(), this leaves the label out of the column; the caller adds it where it
// belongs.
QLabel *ConfigScreenSection::helpLabel()
{
    auto *label = new QLabel(this);
    label->setWordWrap(true);
    KivoStyle::setKind(label, KivoStyle::Kind::help);
    return label;
}

void ConfigScreenSection::select(QComboBox *box, const QVariant &value)
{
    // A value that no item has gives -1, which leaves the box with nothing selected.
    const int index = box->findData(value);
    if (index != box->currentIndex()) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(index);
    }
}
