// The picture buttons' faces and the stock glyphs, drawn here rather than
// shipped as bitmaps. As on the original platform, the colour of the bottom
// left pixel is transparent. They are drawn in device pixels at the scale
// of the monitor, so that they are as sharp as the text beside them; the
// designed sizes are the logical ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "WinPeer.h"

namespace vcl::win32 {

namespace {

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
    int w = 0, h = 0;

    Canvas(HDC like, int width, int height) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(like, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        dc = CreateCompatibleDC(like);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

int Px(double v, double scale) { return int(std::lround(v * scale)); }

HFONT FaceFont(int pixels, bool bold, double scale)
{
    // Letter for letter as the face was drawn: no smoothing.
    const TFont font = Scaled(TFont{"MS Sans Serif", pixels, bold, clBlack}, scale);
    LOGFONTW lf{};
    lf.lfHeight = -font.Height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynW(lf.lfFaceName, FaceOf(font).c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

void DrawFace(Canvas& c, const TGlyph& g, double s)
{
    if (g.FrameColor != clNone) {
        // Two pixels wide, one pixel in: the corner keeps the background.
        HBRUSH b = CreateSolidBrush(ToColorRef(g.FrameColor));
        const int one = Px(1, s), three = Px(3, s);
        RECT outer{one, one, c.w - one, c.h - one};
        RECT parts[] = {{outer.left, outer.top, outer.right, three},
                        {outer.left, c.h - three, outer.right, outer.bottom},
                        {outer.left, outer.top, three, outer.bottom},
                        {c.w - three, outer.top, outer.right, outer.bottom}};
        for (const RECT& r : parts) FillRect(c.dc, &r, b);
        DeleteObject(b);
    }
    const std::wstring text = W(g.Text);
    const int room = c.w - Px(8, s);
    HFONT font = FaceFont(11, g.Bold, s);
    HGDIOBJ old = SelectObject(c.dc, font);
    const int n = int(text.size());
    std::vector<int> ends(std::size_t(n) + 1, 0);
    SIZE size{};
    GetTextExtentExPointW(c.dc, text.c_str(), n, 0, nullptr, ends.data(), &size);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, ToColorRef(g.TextColor));
    // A text that would not fit inside the frame with a pixel to spare has
    // its letters set closer, evenly, until it does.
    const int width = std::min(int(size.cx), room);
    std::vector<int> dx(std::size_t(std::max(n, 1)), 0);
    for (int k = 0, at = 0; k < n; ++k) {
        const int end = size.cx > 0 ? int(std::lround(double(ends[std::size_t(k)]) * width / size.cx)) : 0;
        dx[std::size_t(k)] = end - at;
        at = end;
    }
    ExtTextOutW(c.dc, (c.w - width) / 2, (c.h - int(size.cy)) / 2, 0, nullptr, text.c_str(), UINT(n), dx.data());
    SelectObject(c.dc, old);
    DeleteObject(font);
}

void DrawStock(Canvas& c, const TGlyph& g, double s)
{
    LOGBRUSH lb{BS_SOLID, g.Kind == TGlyph::TKind::Check ? RGB(0, 128, 0) : RGB(192, 0, 0), 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, DWORD(Px(3, s)), &lb, 0, nullptr);
    HGDIOBJ old = SelectObject(c.dc, pen);
    if (g.Kind == TGlyph::TKind::Check) {
        POINT path[] = {{Px(3, s), Px(9, s)}, {Px(7, s), Px(13, s)}, {Px(15, s), Px(4, s)}};
        Polyline(c.dc, path, 3);
    } else {
        MoveToEx(c.dc, Px(4, s), Px(4, s), nullptr);
        LineTo(c.dc, Px(13, s), Px(13, s));
        MoveToEx(c.dc, Px(13, s), Px(4, s), nullptr);
        LineTo(c.dc, Px(4, s), Px(13, s));
    }
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

} // namespace

void DrawGlyph(HDC dc, const TGlyph& g, const RECT& where, double scale, bool disabled)
{
    if (g.Empty() || g.Width <= 0 || g.Height <= 0 || !(scale > 0)) return;
    Canvas c(dc, int(std::ceil(g.Width * scale)), int(std::ceil(g.Height * scale)));
    if (!c.bits) return;
    RECT all{0, 0, c.w, c.h};
    HBRUSH back = CreateSolidBrush(ToColorRef(g.Background));
    FillRect(c.dc, &all, back);
    DeleteObject(back);
    if (g.Kind == TGlyph::TKind::Face) DrawFace(c, g, scale);
    else DrawStock(c, g, scale);
    GdiFlush();
    const std::uint32_t key = c.bits[std::size_t(c.h - 1) * std::size_t(c.w)] & 0xFFFFFF;
    if (disabled) {
        // The greyed twin a disabled button shows.
        const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
        const std::uint32_t g32 = (GetRValue(grey) << 16) | (GetGValue(grey) << 8) | GetBValue(grey);
        for (int i = 0; i < c.w * c.h; ++i)
            if ((c.bits[i] & 0xFFFFFF) != key) c.bits[i] = g32;
    }
    const COLORREF keyRef = RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF);
    TransparentBlt(dc, int(where.left), int(where.top), c.w, c.h, c.dc, 0, 0, c.w, c.h, keyRef);
}

} // namespace vcl::win32
