// The numbers by which the main window recognises the widgets that raise
// events. The window's own widgets have the fixed ids 0 to 10; every other
// widget that needs one draws a fresh id from 100 upward, so they never meet.
#pragma once

class QObject;

namespace tavrin {

using WidgetId = int;
inline constexpr WidgetId kNoWidget = -1;

// Stored on the widget as a dynamic property.
inline constexpr const char* kWidgetIdProperty = "tavrinWidgetId";

WidgetId NewWidgetId();
void SetWidgetId(QObject& widget, WidgetId id);
// The widget's id, or kNoWidget when it has none.
WidgetId WidgetIdOf(const QObject* widget);

}  // namespace tavrin
