/*
 * Wraps a widget in a padded card that becomes its parent, so deleting the card deletes the
 * content too; a null content gives an empty card.
 */
#include "office/documents/editor/document_paper.h"

#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QVBoxLayout>

QFrame *documentPaper(QWidget *content, QWidget *parent)
{
    auto *paper = new QFrame(parent);
    paper->setObjectName(QStringLiteral("documentPaper"));
    KivoStyle::setKind(paper, KivoStyle::Kind::card);
    auto *layout = new QVBoxLayout(paper);
    layout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceM, KivoStyle::spaceM, KivoStyle::spaceM);
    if (content) {
        content->setParent(paper);
        layout->addWidget(content);
    }
    return paper;
}
