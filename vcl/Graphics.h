// Colours, fonts and pictures as the programs describe them. The back end
// turns them into pixels.
#pragma once
#include <cstdint>
#include <string>

namespace vcl {

// 0x00BBGGRR, or one of the system colours below (high byte set).
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

// System colours: resolved by the back end from the desktop's palette.
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clWindowFrame = 0xFF000006;
constexpr TColor clMenuBar = 0xFF00001E;

constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == 0xFF000000u; }
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor RGB(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = 11; // pixels
    bool Bold = false;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

// A picture button's face: a face text drawn in our own code at the given
// size, optionally inside a frame. The colour of the bottom-left pixel (the
// background) is drawn transparent, as on the original platform.
struct TGlyph {
    enum class TKind { None, Face, Check, Cross };
    TKind Kind = TKind::None;
    int Width = 0;
    int Height = 0;
    std::string Text;
    bool Bold = false;
    TColor TextColor = clBlack;
    TColor FrameColor = clNone; // clNone: no frame
    TColor Background = clBtnFace;

    static TGlyph Face(std::string text, bool bold, TColor textColor, TColor frame = clNone,
                       int width = 73, int height = 22)
    {
        TGlyph g;
        g.Kind = TKind::Face;
        g.Width = width;
        g.Height = height;
        g.Text = std::move(text);
        g.Bold = bold;
        g.TextColor = textColor;
        g.FrameColor = frame;
        return g;
    }
    static TGlyph Stock(TKind kind)
    {
        TGlyph g;
        g.Kind = kind;
        g.Width = 18;
        g.Height = 18;
        return g;
    }
    bool Empty() const { return Kind == TKind::None; }
    bool operator==(const TGlyph&) const = default;
};

// The program icon in two sizes, as XPM text (16 and 32 pixels).
struct TIconResource {
    const char* const* Xpm16;
    const char* const* Xpm32;
};

} // namespace vcl

// Each program defines its icon; the application object loads it.
extern const vcl::TIconResource MAINICON;
