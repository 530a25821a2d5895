#pragma once

#include "platform/app_export.h"

#include <QTextEdit>

// Read-only, selectable HTML of an answer. The HTML comes from a remote service: the view
// loads no resource at all (no file, network or data image, no style sheet) and follows no
// link. Its height follows its text, for a bubble in a scrolling conversation.
class APP_EXPORT AiRichTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit AiRichTextView(const QString &html, QWidget *parent = nullptr);

    // How many resources the text asked for and did not get.
    int refusedResources() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};
