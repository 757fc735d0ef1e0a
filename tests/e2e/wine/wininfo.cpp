// What xwininfo is to X, for Windows programs under Wine: the windows as
// the Windows side has them (outer frame and client area on the screen,
// shown, enabled, active, title and text), as one JSON line per window.
// Run in the programs' own prefix, it sees their windows.
//
//   wininfo list                 every shown top-level window
//   wininfo window TITLE         top-level windows titled TITLE (shown or not)
//   wininfo children TITLE       the controls inside the first of them
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w)
{
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string Json(const std::string& s)
{
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::wstring TextOf(HWND h)
{
    // WM_GETTEXT crosses processes for the standard controls; a hung
    // program gives an empty text, not a hung test.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &got);
    text.resize(got);
    return text;
}

// A top-level window's title as the system keeps it: no message to the
// program, so a busy program cannot hold us up.
std::wstring TitleOf(HWND h)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ClassOf(HWND h)
{
    wchar_t name[256] = {};
    GetClassNameW(h, name, 256);
    return Utf8(name);
}

std::string Rect(const RECT& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + "]";
}

void PrintTop(HWND h)
{
    RECT outer{}, client{};
    GetWindowRect(h, &outer);
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    OffsetRect(&client, origin.x, origin.y);
    std::printf("{\"hwnd\":%llu,\"title\":%s,\"class\":%s,\"outer\":%s,\"client\":%s,\"visible\":%s,"
                "\"enabled\":%s,\"active\":%s}\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)), Json(Utf8(TitleOf(h))).c_str(),
                Json(ClassOf(h)).c_str(), Rect(outer).c_str(), Rect(client).c_str(),
                IsWindowVisible(h) ? "true" : "false", IsWindowEnabled(h) ? "true" : "false",
                GetForegroundWindow() == h ? "true" : "false");
}

struct Search {
    std::wstring title;
    bool all;
    std::vector<HWND> found;
};

BOOL CALLBACK Top(HWND h, LPARAM p)
{
    auto* s = reinterpret_cast<Search*>(p);
    if (s->all ? IsWindowVisible(h) && GetWindowTextLengthW(h) > 0 : TitleOf(h) == s->title) s->found.push_back(h);
    return TRUE;
}

// The focus is per thread: the program's, not ours.
HWND FocusOf(HWND top)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) ? info.hwndFocus : nullptr;
}

BOOL CALLBACK Child(HWND h, LPARAM p)
{
    const HWND top = reinterpret_cast<HWND>(p);
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&r), 2);
    std::printf("{\"hwnd\":%llu,\"parent\":%llu,\"class\":%s,\"text\":%s,\"rect\":%s,\"visible\":%s,\"enabled\":%s,"
                "\"focused\":%s}\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(h))), Json(ClassOf(h)).c_str(),
                Json(Utf8(TextOf(h))).c_str(), Rect(r).c_str(), IsWindowVisible(h) ? "true" : "false",
                IsWindowEnabled(h) ? "true" : "false", FocusOf(top) == h ? "true" : "false");
    return TRUE;
}

} // namespace

// Wide arguments: a title in any script reaches us whatever the code page.
int wmain(int argc, wchar_t** argv)
{
    const std::wstring verb = argc > 1 ? argv[1] : L"";
    if (verb == L"list" && argc == 2) {
        Search s{L"", true, {}};
        EnumWindows(Top, reinterpret_cast<LPARAM>(&s));
        for (HWND h : s.found) PrintTop(h);
        return 0;
    }
    if ((verb == L"window" || verb == L"children") && argc == 3) {
        Search s{argv[2], false, {}};
        EnumWindows(Top, reinterpret_cast<LPARAM>(&s));
        if (verb == L"window") {
            for (HWND h : s.found) PrintTop(h);
        } else if (!s.found.empty()) {
            EnumChildWindows(s.found.front(), Child, reinterpret_cast<LPARAM>(s.found.front()));
        }
        return s.found.empty() ? 1 : 0;
    }
    std::fprintf(stderr, "usage: wininfo list | window TITLE | children TITLE\n");
    return 2;
}
