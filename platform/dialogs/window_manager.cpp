// X requests of our own on Qt's xcb connection.
#include "platform/dialogs/window_manager.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Where a shown top-level window and the frame round it lie, in root coordinates.
struct Placement {
  QRect client, frame;
};

// Nothing until the window is viewable: the manager has framed and mapped it by then.
std::optional<Placement> PlacementOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  if (!viewable) return std::nullopt;
  const xcb_window_t root = Root(c);
  xcb_window_t top = window;
  for (;;) {  // up to the root's child: the manager's frame, or the window itself
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
    if (tree == nullptr) return std::nullopt;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_NONE) break;
    top = parent;
  }
  const auto rect = [&](xcb_window_t w) -> std::optional<QRect> {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    std::optional<QRect> r;
    if (g != nullptr && t != nullptr)
      r = QRect(t->dst_x - g->border_width, t->dst_y - g->border_width,
                g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    std::free(t);
    return r;
  };
  const std::optional<QRect> client = rect(window), frame = rect(top);
  if (!client || !frame) return std::nullopt;
  return Placement{*client, *frame};
}

QRect PrimaryOrScreen() {
  const QRect primary = PrimaryMonitor();
  return primary.isEmpty() ? QGuiApplication::primaryScreen()->geometry() : primary;
}

// How far the frame's top-left corner is from where it centres the frame on `screen`.
QPoint OffCentre(const QRect& frame, const QRect& screen) {
  return QPoint(screen.x() + (screen.width() - frame.width()) / 2 - frame.x(),
                screen.y() + (screen.height() - frame.height()) / 2 - frame.y());
}

// Waits (a moment at most) for the window to be shown with its frame, then moves it by
// as far as its frame is off centre: some managers put a dialog where their own rule says
// (herbstluftwm, i3 counting the position as the frame's), others count the position as
// the client's but do not tell their frame beforehand (fluxbox, awesome). A second look
// catches a manager that moves a window only part of the way.
void CentreOnceShown(xcb_connection_t* c, xcb_window_t window, int attempts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  std::optional<Placement> placed;
  std::optional<QRect> before;
  for (;;) {
    placed = PlacementOf(c, window);
    // Shown and still: the same frame twice, 5 ms apart, and round the client (kwin's
    // frame is 1 x 1 for a moment after the map).
    if (placed && before == placed->frame && placed->frame.contains(placed->client)) break;
    before = placed ? std::optional<QRect>(placed->frame) : std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const QPoint off = OffCentre(placed->frame, PrimaryOrScreen());
  if (off.manhattanLength() <= 1 || attempts == 0) return;
  const uint32_t position[] = {static_cast<uint32_t>(placed->client.x() + off.x()),
                               static_cast<uint32_t>(placed->client.y() + off.y())};
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
  xcb_flush(c);
  CentreOnceShown(c, window, attempts - 1);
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

void CentreOnPrimaryMonitor(QWidget& window) {
  // Asked before the window is shown: the frame where the manager tells it beforehand,
  // else the client area, centred.
  const QMargins frame = FrameExtents(window.winId());
  const QRect screen = PrimaryOrScreen();
  const QSize outer = window.size().grownBy(frame);
  const QPoint corner(screen.x() + (screen.width() - outer.width()) / 2,
                      screen.y() + (screen.height() - outer.height()) / 2);
  window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
  // Looked at once the event loop runs, right after the window is shown.
  QTimer::singleShot(0, &window, [&window] {
    if (xcb_connection_t* c = Connection())
      CentreOnceShown(c, static_cast<xcb_window_t>(window.winId()), 2);
  });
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
