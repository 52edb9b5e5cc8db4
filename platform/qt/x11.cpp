/*
 * Writes X requests to Qt's xcb connection and reads the replies to a few of them. xcb buffers
 * requests, so functions that only write end with a flush, while those that need an answer block
 * for a round trip to the server. Requests meant for the window manager go through SendToRoot as
 * client messages, and property and message names become atoms through the cache in Atom.
 */
#include "platform/qt/x11.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::qt::x11 {

namespace {

// Replies of xcb are malloc'ed; this frees them.
template <class T>
struct Reply {
  // Null when the request failed or the connection broke, so test it before using the arrow.
  T* p;
  explicit Reply(T* reply) : p(reply) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

void SendToRoot(xcb_window_t window, const char* type, std::uint32_t d0, std::uint32_t d1,
                std::uint32_t d2) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(type);
  event.data.data32[0] = d0;
  event.data.data32[1] = d1;
  event.data.data32[2] = d2;
  // The window manager selects substructure redirection on the root window, so an event sent there
  // with this mask reaches it.
  xcb_send_event(Connection(), 0, Root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(Connection());
}

}  // namespace

xcb_connection_t* Connection() {
  // Fetched at the first call and kept. The QGuiApplication must exist by then and run on xcb, as
  // the interface is null on another platform.
  static xcb_connection_t* const connection =
      qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  return connection;
}

xcb_window_t Root() {
  // Takes the first screen of the display.
  static const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
  return root;
}

xcb_atom_t Atom(const char* name) {
  static std::unordered_map<std::string, xcb_atom_t> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  // The 0 is only_if_exists: the server creates a name it does not know yet instead of answering
  // with no atom.
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      Connection(),
      xcb_intern_atom(Connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // A failed lookup is cached as well, so that name stays XCB_ATOM_NONE for the rest of the run.
  cache.emplace(name, atom);
  return atom;
}

void SetWindowName(xcb_window_t window, std::string_view utf8) {
  // The length is passed explicitly, so the text needs no terminating zero. With length 0 the
  // property exists but is empty.
  const auto length = static_cast<std::uint32_t>(utf8.size());
  xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                      Atom("UTF8_STRING"), 8, length, utf8.data());
  xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                      Atom("UTF8_STRING"), 8, length, utf8.data());
  xcb_flush(Connection());
}

void AddInitialStates(xcb_window_t window, std::initializer_list<const char*> states) {
  std::vector<xcb_atom_t> atoms;
  for (const char* state : states) atoms.push_back(Atom(state));
  // Append keeps states that are already in the property; replacing would drop them. Once the
  // window is mapped the window manager owns this property, and changes go through ChangeState.
  xcb_change_property(Connection(), XCB_PROP_MODE_APPEND, window, Atom("_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
  xcb_flush(Connection());
}

void ChangeState(xcb_window_t window, bool add, const char* state) {
  // Source indication 1: a normal application.
  SendToRoot(window, "_NET_WM_STATE", add ? 1 : 0, Atom(state), 0);
}

void SetOpacity(xcb_window_t window, std::uint8_t alpha) {
  // The multiplication repeats the byte four times: 128 (0x80) gives 0x80808080, and 255 gives
  // 0xFFFFFFFF, fully opaque.
  const std::uint32_t opacity = 0x01010101u * alpha;  // alpha/255 of 0xFFFFFFFF, exactly
  xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_OPACITY"),
                      XCB_ATOM_CARDINAL, 32, 1, &opacity);
  xcb_flush(Connection());
}

bool IsViewable(xcb_window_t window) {
  const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
      Connection(), xcb_get_window_attributes(Connection(), window), nullptr));
  // Viewable means that the window and all its ancestors are mapped. No reply, as for a window
  // that is gone, counts as not viewable.
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t InputFocus() {
  const Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
  // The result need not be a real window: X also reports None or PointerRoot here.
  return reply ? reply->focus : XCB_NONE;
}

void SetInputFocus(xcb_window_t window) {
  // X answers with a Match error if the window is not viewable. Should it stop being viewable
  // later, focus passes to its parent. The flush in SendToRoot sends this request too.
  xcb_set_input_focus(Connection(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  // Tell the window manager too, so that it treats the line as its active window.
  SendToRoot(window, "_NET_ACTIVE_WINDOW", 1, XCB_CURRENT_TIME, XCB_NONE);
}

void Configure(xcb_window_t window, int x, int y, int width, int height) {
  // X reads the values in the order of the mask bits, lowest first, so x, y, width and height must
  // stay in this order.
  const std::int32_t values[] = {x, y, width, height};
  xcb_configure_window(Connection(), window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(Connection());
}

void Raise(xcb_window_t window) {
  // With no sibling named, the window goes above all its siblings.
  const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(Connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
  xcb_flush(Connection());
}

void Lower(xcb_window_t window) {
  const std::uint32_t mode = XCB_STACK_MODE_BELOW;
  xcb_configure_window(Connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
  xcb_flush(Connection());
}

}  // namespace platform::qt::x11
