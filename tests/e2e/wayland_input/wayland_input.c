// The compositor's own pointer and keyboard for the end-to-end tests: a pointer and a
// keyboard plugged into a wlroots compositor's seat through its virtual-pointer and
// virtual-keyboard protocols, driven by commands on stdin. Input that XTest makes reaches
// the X clients without passing through the compositor; this passes through it, as a
// user's does. Both devices stay plugged in while the program runs: a seat without a
// keyboard or a pointer gives its clients none, and keys sent by a keyboard that has only
// just appeared can reach XWayland before its keyboard does.
//
//   wayland_input WIDTH HEIGHT    (the layout's size in logical pixels)
//   move X Y         the pointer to X, Y of the layout
//   down B / up B    button B (1 left, 2 middle, 3 right) pressed / released
//   press K / release K   the key of evdev code K (an X keycode less 8)
// Each command is answered with "ok" once the compositor has handled it; "ready" comes
// first, once both devices are there.
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"

struct globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* pointers;
  struct zwp_virtual_keyboard_manager_v1* keyboards;
};

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
  (void)version;
  struct globals* g = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && g->seat == NULL)
    g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    g->pointers = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    g->keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static int fail(const char* what) {
  fprintf(stderr, "wayland_input: %s\n", what);
  return 1;
}

// The keyboard's keymap: xkbcommon's default one (or XKB_DEFAULT_LAYOUT's and so on),
// the same that XWayland and the X clients then use, so that an X keycode less 8 is the
// evdev code of the same key. Returns the keyboard's state in that keymap, or NULL.
static struct xkb_state* send_keymap(struct zwp_virtual_keyboard_v1* keyboard) {
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_keymap* keymap =
      context ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
  struct xkb_state* state = NULL;
  if (text != NULL) {
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text, size) == (ssize_t)size) {
      zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                     (uint32_t)size);
      state = xkb_state_new(keymap);
    }
    if (fd >= 0) close(fd);
  }
  free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return state;
}

// A virtual keyboard's keys do not change the modifiers the compositor sees (for its own
// shortcuts, and Shift for the clients): the client says what they are after each key.
static void press_or_release(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_state* state,
                             uint32_t key, int pressed) {
  zwp_virtual_keyboard_v1_key(
      keyboard, now_ms(), key,
      pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  xkb_state_update_key(state, key + 8, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
  zwp_virtual_keyboard_v1_modifiers(keyboard,
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                    xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static uint32_t button_code(int button) {
  return button == 1 ? BTN_LEFT : button == 2 ? BTN_MIDDLE : BTN_RIGHT;
}

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: wayland_input WIDTH HEIGHT");
  const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) return fail("no Wayland display (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
  struct globals g = {0};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &g);
  wl_display_roundtrip(display);
  if (g.seat == NULL || g.pointers == NULL || g.keyboards == NULL)
    return fail("the compositor offers no seat, virtual pointer or virtual keyboard");
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
  struct zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
  struct xkb_state* state = send_keymap(keyboard);
  if (state == NULL) return fail("no keymap from xkbcommon");
  if (wl_display_roundtrip(display) < 0) return fail("the compositor refused the devices");
  printf("ready\n");
  fflush(stdout);

  char line[128], command[16];
  int a, b;
  while (fgets(line, sizeof line, stdin) != NULL) {
    const int fields = sscanf(line, "%15s %d %d", command, &a, &b);
    if (fields == 3 && strcmp(command, "move") == 0 && a >= 0 && b >= 0) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, width,
                                              height);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (fields == 2 && (strcmp(command, "down") == 0 || strcmp(command, "up") == 0)) {
      zwlr_virtual_pointer_v1_button(
          pointer, now_ms(), button_code(a),
          command[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (fields == 2 && (strcmp(command, "press") == 0 || strcmp(command, "release") == 0)) {
      press_or_release(keyboard, state, (uint32_t)a, command[0] == 'p');
    } else {
      fprintf(stderr, "wayland_input: not a command: %s", line);
      return 1;
    }
    if (wl_display_roundtrip(display) < 0) return fail("the compositor closed the connection");
    printf("ok\n");
    fflush(stdout);
  }
  xkb_state_unref(state);
  wl_display_disconnect(display);
  return 0;
}
