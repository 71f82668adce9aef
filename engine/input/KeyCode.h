#pragma once
// The keyboard keys the game and its data can name. A key's name in data files ("F2", "N",
// "KeypadPlus", "LeftShift") is the enumerator's name.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/scene/Reflect.h"

namespace sk {

enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
  Comma, Period, Slash, Semicolon, Quote, Minus, Equals, LeftBracket, RightBracket, Backslash, BackQuote,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
  Pause, PrintScreen,
  Count  // not a key: the number of codes
};

inline constexpr size_t KeyCodeCount = static_cast<size_t>(KeyCode::Count);

// "F2" for KeyCode::F2; "None" for None.
std::string_view KeyCodeName(KeyCode key);
// The key of a name, or nothing for a name that is no key ("None" included).
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The key an SDL key symbol (SDL_Keycode, layout-dependent) stands for; None when the game
// has no code for it.
KeyCode KeyCodeFromSdlKeycode(int32_t sdlKeycode);
// The key at an SDL physical position (SDL_Scancode); used when the symbol is unknown.
KeyCode KeyCodeFromSdlScancode(int sdlScancode);

template <>
struct EnumNames<KeyCode> {
  static constexpr bool Defined = true;
#define SK_KEY(k) std::pair<const char*, KeyCode>{#k, KeyCode::k}
  static constexpr std::pair<const char*, KeyCode> Names[] = {
      SK_KEY(None),
      SK_KEY(A), SK_KEY(B), SK_KEY(C), SK_KEY(D), SK_KEY(E), SK_KEY(F), SK_KEY(G), SK_KEY(H), SK_KEY(I),
      SK_KEY(J), SK_KEY(K), SK_KEY(L), SK_KEY(M), SK_KEY(N), SK_KEY(O), SK_KEY(P), SK_KEY(Q), SK_KEY(R),
      SK_KEY(S), SK_KEY(T), SK_KEY(U), SK_KEY(V), SK_KEY(W), SK_KEY(X), SK_KEY(Y), SK_KEY(Z),
      SK_KEY(Digit0), SK_KEY(Digit1), SK_KEY(Digit2), SK_KEY(Digit3), SK_KEY(Digit4),
      SK_KEY(Digit5), SK_KEY(Digit6), SK_KEY(Digit7), SK_KEY(Digit8), SK_KEY(Digit9),
      SK_KEY(F1), SK_KEY(F2), SK_KEY(F3), SK_KEY(F4), SK_KEY(F5), SK_KEY(F6),
      SK_KEY(F7), SK_KEY(F8), SK_KEY(F9), SK_KEY(F10), SK_KEY(F11), SK_KEY(F12),
      SK_KEY(Space), SK_KEY(Return), SK_KEY(Escape), SK_KEY(Tab), SK_KEY(Backspace), SK_KEY(Delete),
      SK_KEY(Insert), SK_KEY(Home), SK_KEY(End), SK_KEY(PageUp), SK_KEY(PageDown),
      SK_KEY(Up), SK_KEY(Down), SK_KEY(Left), SK_KEY(Right),
      SK_KEY(LeftShift), SK_KEY(RightShift), SK_KEY(LeftControl), SK_KEY(RightControl),
      SK_KEY(LeftAlt), SK_KEY(RightAlt), SK_KEY(CapsLock),
      SK_KEY(Comma), SK_KEY(Period), SK_KEY(Slash), SK_KEY(Semicolon), SK_KEY(Quote), SK_KEY(Minus),
      SK_KEY(Equals), SK_KEY(LeftBracket), SK_KEY(RightBracket), SK_KEY(Backslash), SK_KEY(BackQuote),
      SK_KEY(Keypad0), SK_KEY(Keypad1), SK_KEY(Keypad2), SK_KEY(Keypad3), SK_KEY(Keypad4),
      SK_KEY(Keypad5), SK_KEY(Keypad6), SK_KEY(Keypad7), SK_KEY(Keypad8), SK_KEY(Keypad9),
      SK_KEY(KeypadPlus), SK_KEY(KeypadMinus), SK_KEY(KeypadMultiply), SK_KEY(KeypadDivide),
      SK_KEY(KeypadPeriod), SK_KEY(KeypadEnter),
      SK_KEY(Pause), SK_KEY(PrintScreen)};
#undef SK_KEY
  static_assert(std::size(Names) == KeyCodeCount, "every key needs its name, in enumeration order");
};

}  // namespace sk
