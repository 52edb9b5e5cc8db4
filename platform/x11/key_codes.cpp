/*
 * Turns X key symbols and modifier bits into the key codes and shift flags of the platform layer.
 * TranslateKey tries KeypadFunction first and leaves the keypad's double meaning to KeypadKey; any
 * other symbol goes through VirtualKey's ranges and switch. Nothing here keeps state: the NumLock
 * bit is passed in, in the form that NumLockMask returns.
 */
#include "platform/x11/key_codes.h"

#include <X11/keysym.h>

namespace platform::x11 {

namespace {

// The keypad's digit keys by their symbol without NumLock: their other functions.
int KeypadFunction(KeySym k) {
  switch (k) {
    case XK_KP_Insert:
      return 0x2D;
    case XK_KP_End:
      return 0x23;
    case XK_KP_Down:
      return VK_DOWN;
    case XK_KP_Next:
      return 0x22;
    case XK_KP_Left:
      return VK_LEFT;
    case XK_KP_Begin:
      return 0x0C;
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_KP_Home:
      return 0x24;
    case XK_KP_Up:
      return VK_UP;
    case XK_KP_Prior:
      return 0x21;
    case XK_KP_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

int VirtualKey(KeySym k) {
  // Both cases of a letter give the capital's code: XK_c is XK_a + 2, so it becomes 'A' + 2, which
  // is 'C'.
  if (k >= XK_a && k <= XK_z) return 'A' + static_cast<int>(k - XK_a);
  if (k >= XK_A && k <= XK_Z) return 'A' + static_cast<int>(k - XK_A);
  if (k >= XK_0 && k <= XK_9) return '0' + static_cast<int>(k - XK_0);
  // A keypad whose keys are digits at every level (no NumLock function on them).
  if (k >= XK_KP_0 && k <= XK_KP_9) return 0x60 + static_cast<int>(k - XK_KP_0);
  // The function keys' symbols are consecutive, so F5 gives 0x70 + 4 = 0x74.
  if (k >= XK_F1 && k <= XK_F24) return 0x70 + static_cast<int>(k - XK_F1);
  switch (k) {
    case XK_Left:
      return VK_LEFT;
    case XK_Up:
      return VK_UP;
    case XK_Right:
      return VK_RIGHT;
    case XK_Down:
      return VK_DOWN;
    case XK_BackSpace:
      return 0x08;
    case XK_Tab:
      return 0x09;
    case XK_Return:
    case XK_KP_Enter:
      return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
      return 0x10;
    case XK_Control_L:
    case XK_Control_R:
      return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
      return 0x12;
    case XK_Escape:
      return 0x1B;
    case XK_space:
      return 0x20;
    case XK_Page_Up:
      return 0x21;
    case XK_Page_Down:
      return 0x22;
    case XK_End:
      return 0x23;
    case XK_Home:
      return 0x24;
    case XK_Insert:
      return 0x2D;
    case XK_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

}  // namespace

// Bits other than these three, such as Caps Lock or a held mouse button, are dropped.
ShiftState ShiftStateOf(unsigned modifiers) {
  ShiftState shift = 0;
  if (modifiers & ShiftMask) shift |= ssShift;
  if (modifiers & ControlMask) shift |= ssCtrl;
  if (modifiers & Mod1Mask) shift |= ssAlt;
  return shift;
}

KeyStroke TranslateKey(KeySym firstLevel, unsigned state, unsigned numLockMask) {
  const ShiftState held = ShiftStateOf(state);
  // This must come before VirtualKey, which has no case for these symbols and would return 0. A
  // zero numLockMask counts as NumLock off.
  if (const int function = KeypadFunction(firstLevel); function != 0)
    return KeypadKey(function, numLockMask != 0 && (state & numLockMask) != 0, held);
  return {VirtualKey(firstLevel), held};
}

unsigned NumLockMask(Display* display) {
  const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned mask = 0;
  // Unused slots of the map hold 0, so a missing Num_Lock key (key code 0) must not be searched
  // for. Each modifier has a row of max_keypermod slots; a match in row 4 gives 1 << 4, Mod2Mask.
  for (int modifier = 0; modifier < 8 && numLock != 0 && mask == 0; ++modifier)
    for (int i = 0; i < map->max_keypermod; ++i)
      if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) mask = 1u << modifier;
  XFreeModifiermap(map);
  return mask;
}

}  // namespace platform::x11
