/*
 * Looks at raw X events before Qt does and passes configure, reparent, map and expose notices to
 * the NativeWindow they concern. The find_ callback maps the X id to a window, and events for ids
 * it does not know are skipped.
 */
#include "platform/qt/x_event_filter.h"

#include <QRect>

#include "platform/qt/native_window.h"
#include "platform/qt/x11.h"

namespace platform::qt {

bool XEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks an event that a client sent with SendEvent; the low seven bits hold the
  // type.
  const bool synthetic = (event->response_type & 0x80) != 0;
  switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
      auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (e->event != e->window) break;  // a notice about a child, not about the window
      if (NativeWindow* w = find_(e->window))
        w->XConfigured(QRect(e->x, e->y, e->width, e->height), synthetic);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
      if (e->event != e->window) break;
      if (NativeWindow* w = find_(e->window)) w->XReparented(e->parent == x11::Root());
      break;
    }
    case XCB_MAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (NativeWindow* w = find_(e->window)) w->XBecameViewable();
      break;
    }
    case XCB_EXPOSE: {
      auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
      // X exposes only viewable windows, whereas a map notice can come while a parent is still
      // unmapped. Exposures repeat, so XBecameViewable may run many times for one window.
      if (NativeWindow* w = find_(e->window)) w->XBecameViewable();
      break;
    }
    default:
      break;
  }
  return false;  // Qt handles every event as well
}

}  // namespace platform::qt
