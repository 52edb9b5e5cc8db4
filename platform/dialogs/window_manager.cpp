// X requests of our own on Qt's xcb connection.
#include "platform/dialogs/window_manager.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace dialogs {

namespace {

// Null when Qt runs on a platform other than X11; the functions below then return an empty result
// or send nothing. The connection stays Qt's and is not closed here.
xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// Waits for the server's reply. The 0 (only_if_exists) lets the server create a name it does not
// know yet, so XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
  std::free(reply);
  return atom;
}

// The 32-bit items of a property, or an empty vector.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type) {
  // The length 1024 counts 32-bit units, so at most 1024 items are read.
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
  std::vector<uint32_t> items;
  // A property that does not exist is answered with format 0, and one of another type with no
  // value; both end as an empty vector.
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The value length is in bytes: 16 bytes are 4 items.
    items.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

QMargins FrameExtents(unsigned long window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return {};
  const xcb_window_t root = Root(c);
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  const std::vector<uint32_t> supported =
      Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  // Without this check a window manager that ignores the request would cost the full wait below.
  if (std::find(supported.begin(), supported.end(), request) == supported.end()) return {};

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window);
  message.type = request;
  // Sent to the root with the substructure masks, since the window manager listens there; the
  // window it asks about travels inside the message.
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  // The answer is a property change, whose event belongs to Qt's reader: look at the
  // property itself until it is there. A window manager answers within a millisecond or two.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  for (;;) {
    const std::vector<uint32_t> e = Property(c, window, extents, XCB_ATOM_CARDINAL);
    // The property's order is left, right, top, bottom, but QMargins takes left, top, right,
    // bottom: {1, 2, 30, 4} becomes QMargins(1, 30, 2, 4).
    if (e.size() == 4)
      return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                      static_cast<int>(e[3]));
    // Tested after the read, so the property is looked at at least once however late this thread
    // runs.
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

QRect PrimaryMonitor() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return {};
  xcb_randr_get_monitors_reply_t* reply =
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, Root(c), 1), nullptr);
  if (reply == nullptr) return {};
  QRect found;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const QRect monitor(it.data->x, it.data->y, it.data->width, it.data->height);
    if (it.data->primary) {
      found = monitor;
      break;
    }
    // Stands in until a primary monitor turns up; the loop goes on, as the primary one may come
    // later.
    if (found.isEmpty()) found = monitor;
  }
  std::free(reply);
  return found;
}

void SetUserTime(unsigned long window, unsigned long time) {
  xcb_connection_t* c = Connection();
  // A user time of 0 would ask the window manager not to focus the window when it is mapped, so an
  // unknown time is left unset.
  if (c == nullptr || time == 0) return;
  const auto value = static_cast<uint32_t>(time);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                      Atom(c, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &value);
  // No reply is awaited after the property change, so the flush is what sends it.
  xcb_flush(c);
}

}  // namespace dialogs
