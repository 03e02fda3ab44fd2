/*
 * Draws widget ids from an atomic counter, 100 upward, and stores each on its widget as a dynamic
 * property.
 */
#include "desktop/panels/widget_id.h"

#include <QObject>
#include <QVariant>
#include <atomic>

namespace tavrin {

namespace {
std::atomic<WidgetId> nextId{100};
}

WidgetId NewWidgetId() {
    return nextId.fetch_add(1);
}

void SetWidgetId(QObject& widget, WidgetId id) {
    widget.setProperty(kWidgetIdProperty, id);
}

WidgetId WidgetIdOf(const QObject* widget) {
    if (widget == nullptr) return kNoWidget;
    const QVariant id = widget->property(kWidgetIdProperty);
    // A widget never given an id reads back an invalid property, hence kNoWidget.
    return id.isValid() ? id.toInt() : kNoWidget;
}

}  // namespace tavrin
