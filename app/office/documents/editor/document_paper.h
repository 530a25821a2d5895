#pragma once

#include "platform/app_export.h"

class QFrame;
class QWidget;

// The card a complementary panel stands on, holding `content`.
APP_EXPORT QFrame *documentPaper(QWidget *content, QWidget *parent = nullptr);
