/*
 * Translates GDK key values and modifier masks into the codes the engine's events carry. Letters,
 * digits and F1 to F12 are computed from their ranges, other keys come from a table, and a key
 * found in neither gives 0. Callers take 0 as a key to send no key event for.
 */
#include <gdk/gdkkeysyms.h>

#include "engine/events/event_types.h"
#include "host/gtk/gtk_native.h"

namespace engine::host {

unsigned virtual_key_of(unsigned keyval) {
  // Both cases give the capital's code: c and C are 65 + 2 = 67. Shift shows only in the
  // modifiers.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // F5 gives 112 + 4 = 116.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 112 + (keyval - GDK_KEY_F1);
  struct Pair {
    unsigned keyval;
    unsigned vk;
  };
  // Shift with Tab arrives as ISO_Left_Tab, so it maps to Tab too. The left and right modifier
  // keys share one code.
  static constexpr Pair table[] = {
      {GDK_KEY_BackSpace, 8},  {GDK_KEY_Tab, 9},      {GDK_KEY_ISO_Left_Tab, 9}, {GDK_KEY_Return, 13},
      {GDK_KEY_KP_Enter, 13},  {GDK_KEY_Shift_L, 16}, {GDK_KEY_Shift_R, 16},     {GDK_KEY_Control_L, 17},
      {GDK_KEY_Control_R, 17}, {GDK_KEY_Alt_L, 18},   {GDK_KEY_Alt_R, 18},       {GDK_KEY_Escape, 27},
      {GDK_KEY_space, 32},     {GDK_KEY_Page_Up, 33}, {GDK_KEY_Page_Down, 34},   {GDK_KEY_End, 35},
      {GDK_KEY_Home, 36},      {GDK_KEY_Left, 37},    {GDK_KEY_Up, 38},          {GDK_KEY_Right, 39},
      {GDK_KEY_Down, 40},      {GDK_KEY_Insert, 45},  {GDK_KEY_Delete, 46},
  };
  for (const Pair& p : table) {
    if (p.keyval == keyval) return p.vk;
  }
  return 0;
}

unsigned modifiers_of(unsigned state) {
  unsigned bits = 0;
  if (state & GDK_CONTROL_MASK) bits |= events::kCtrlKey;
  if (state & GDK_SHIFT_MASK) bits |= events::kShiftKey;
  if (state & GDK_MOD1_MASK) bits |= events::kAltKey;
  return bits;
}

}  // namespace engine::host
