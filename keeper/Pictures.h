// The faces of zelmora's picture buttons: the normal face and its highlighted
// twin for each face text.
#pragma once
#include "Graphics.h"

namespace Pictures {

using vcl::TGlyph;

constexpr vcl::TColor DarkTeal = vcl::RGB(0, 96, 96);
constexpr vcl::TColor Brown = vcl::RGB(128, 64, 0);

inline TGlyph Plain(const char* text, bool bold) { return TGlyph::Face(text, bold, vcl::clBlack); }

inline TGlyph Previous(bool hot) { return hot ? TGlyph::Face("Предыдущий", false, vcl::clRed, DarkTeal) : Plain("Предыдущий", false); }
inline TGlyph Next(bool hot) { return hot ? TGlyph::Face("Следующий", false, vcl::clRed, DarkTeal) : Plain("Следующий", false); }
inline TGlyph View(bool hot) { return hot ? TGlyph::Face("просмотр", false, vcl::clMaroon, vcl::clGreen) : Plain("просмотр", false); }
inline TGlyph Accept(bool hot) { return hot ? TGlyph::Face("Принять", false, vcl::clRed, Brown) : Plain("Принять", false); }
inline TGlyph Exit(bool hot) { return hot ? TGlyph::Face("Выход", true, vcl::clBlack, vcl::clMaroon) : Plain("Выход", true); }
inline TGlyph Options(bool hot) { return hot ? TGlyph::Face("Опции", true, vcl::clRed, vcl::clBlack) : Plain("Опции", true); }

// The task book's run button: an empty frame, and "!" inside it.
inline TGlyph RunFrame() { return TGlyph::Face("", false, vcl::clBlack, vcl::clMaroon, 30, 22); }
inline TGlyph Run() { return TGlyph::Face("!", true, vcl::clRed, vcl::clMaroon, 30, 22); }

} // namespace Pictures
