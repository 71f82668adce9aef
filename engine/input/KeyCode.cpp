/*
 * Translates between key codes, their names in data files and SDL's two ways of reporting a key.
 * The name functions share the EnumNames<KeyCode> table, which a compile-time check holds in
 * enumeration order so that a code can serve as its index. The two SDL functions map runs of
 * neighbouring keys by arithmetic and the rest by a switch, and answer None for a key the
 * enumeration lacks. Nothing here keeps state, so the functions may be called in any order.
 */
#include "engine/input/KeyCode.h"

#include <SDL.h>

namespace sk {

namespace {

// Compares each entry's code with its position, at compile time. The size check in the header
// would still pass if two names were swapped; this one fails, as with B listed before A, where
// entry 1 would hold code 2.
constexpr bool NamesInOrder() {
  const auto& names = EnumNames<KeyCode>::Names;
  for (size_t i = 0; i < std::size(names); ++i)
    if (static_cast<size_t>(names[i].second) != i) return false;
  return true;
}
static_assert(NamesInOrder(), "EnumNames<KeyCode> must list the keys in enumeration order");

// Steps along the enumeration from `first`, so it is right only while the keys of a run stay
// adjacent and in order in KeyCode: A is 1, and an offset of 3 gives 4, which is D. It checks no
// bounds; callers test the range first.
KeyCode Offset(KeyCode first, int offset) { return static_cast<KeyCode>(static_cast<int>(first) + offset); }

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  const size_t index = static_cast<size_t>(key);
  // Count, or a larger value cast to the type, has no table entry, so it reads as "None" instead
  // of indexing past the end.
  if (index >= KeyCodeCount) return "None";
  return EnumNames<KeyCode>::Names[index].first;
}

// Searches the table from the front for an exact match, case included: "F2" is found, "f2" is not.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  const auto& names = EnumNames<KeyCode>::Names;
  // Starting at 1 skips None, so the text "None" gives nothing, just as an unknown name does.
  for (size_t i = 1; i < std::size(names); ++i)
    if (name == names[i].first) return names[i].second;
  return std::nullopt;
}

KeyCode KeyCodeFromSdlKeycode(int32_t sdlKeycode) {
  // SDL's letter symbols are lowercase character codes: 'd' minus 'a' is 3, and A plus 3 is D.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return Offset(KeyCode::A, sdlKeycode - SDLK_a);
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return Offset(KeyCode::Digit0, sdlKeycode - SDLK_0);
  // F5 lies 4 past F1 in both numberings. F13 and above fall through to the switch and end as
  // None.
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return Offset(KeyCode::F1, sdlKeycode - SDLK_F1);
  switch (sdlKeycode) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_SEMICOLON:
      return KeyCode::Semicolon;
    case SDLK_QUOTE:
      return KeyCode::Quote;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDLK_BACKSLASH:
      return KeyCode::Backslash;
    case SDLK_BACKQUOTE:
      return KeyCode::BackQuote;
    // SDL numbers the keypad digits 1 to 9 and then 0, while KeyCode starts at Keypad0, so one
    // offset could not cover all ten.
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_1:
      return KeyCode::Keypad1;
    case SDLK_KP_2:
      return KeyCode::Keypad2;
    case SDLK_KP_3:
      return KeyCode::Keypad3;
    case SDLK_KP_4:
      return KeyCode::Keypad4;
    case SDLK_KP_5:
      return KeyCode::Keypad5;
    case SDLK_KP_6:
      return KeyCode::Keypad6;
    case SDLK_KP_7:
      return KeyCode::Keypad7;
    case SDLK_KP_8:
      return KeyCode::Keypad8;
    case SDLK_KP_9:
      return KeyCode::Keypad9;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_PAUSE:
      return KeyCode::Pause;
    case SDLK_PRINTSCREEN:
      return KeyCode::PrintScreen;
    // A symbol without a code, such as an accented letter on some layouts, ends here; the caller
    // can then try the key's position with KeyCodeFromSdlScancode.
    default:
      return KeyCode::None;
  }
}

// Goes by where the key sits, not by what the layout prints: on a French AZERTY keyboard the key
// marked A is at SDL_SCANCODE_Q and gives Q here, while its symbol gives A above.
KeyCode KeyCodeFromSdlScancode(int sdlScancode) {
  // Positions named after what a US layout prints on them.
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
    return Offset(KeyCode::A, sdlScancode - SDL_SCANCODE_A);
  // Scancodes put 0 after 9, but KeyCode puts Digit0 before Digit1. The range therefore starts at
  // 1 (3 is 2 past 1, giving Digit3), and 0 has its own case below.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9)
    return Offset(KeyCode::Digit1, sdlScancode - SDL_SCANCODE_1);
  if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12)
    return Offset(KeyCode::F1, sdlScancode - SDL_SCANCODE_F1);
  // The keypad has the same order, with 0 last, so Keypad0 is also a separate case.
  if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9)
    return Offset(KeyCode::Keypad1, sdlScancode - SDL_SCANCODE_KP_1);
  switch (sdlScancode) {
    case SDL_SCANCODE_0:
      return KeyCode::Digit0;
    case SDL_SCANCODE_KP_0:
      return KeyCode::Keypad0;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_INSERT:
      return KeyCode::Insert;
    case SDL_SCANCODE_HOME:
      return KeyCode::Home;
    case SDL_SCANCODE_END:
      return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PageDown;
    case SDL_SCANCODE_UP:
      return KeyCode::Up;
    case SDL_SCANCODE_DOWN:
      return KeyCode::Down;
    case SDL_SCANCODE_LEFT:
      return KeyCode::Left;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::Right;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    case SDL_SCANCODE_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDL_SCANCODE_COMMA:
      return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::Period;
    case SDL_SCANCODE_SLASH:
      return KeyCode::Slash;
    case SDL_SCANCODE_SEMICOLON:
      return KeyCode::Semicolon;
    // SDL says apostrophe for the position and quote for the symbol; both lead to Quote.
    case SDL_SCANCODE_APOSTROPHE:
      return KeyCode::Quote;
    case SDL_SCANCODE_MINUS:
      return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS:
      return KeyCode::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDL_SCANCODE_BACKSLASH:
      return KeyCode::Backslash;
    case SDL_SCANCODE_GRAVE:
      return KeyCode::BackQuote;
    case SDL_SCANCODE_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDL_SCANCODE_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDL_SCANCODE_PAUSE:
      return KeyCode::Pause;
    case SDL_SCANCODE_PRINTSCREEN:
      return KeyCode::PrintScreen;
    // There is no further fallback after the position, so None here means the key has no code at
    // all.
    default:
      return KeyCode::None;
  }
}

}  // namespace sk
