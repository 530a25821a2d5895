/*
 * Defines the abstract page widget's destructor outside its header.
 */
#include "platform/plugins/web_view.h"

WebViewWidget::~WebViewWidget() = default;
