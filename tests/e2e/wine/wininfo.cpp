// What xwininfo is to X, for Windows programs under Wine: the windows as
// the Windows side has them (outer frame and client area on the screen,
// shown, enabled, active, title and text), as one JSON line per window.
// Run in the programs' own prefix, it sees their windows.
//
//   wininfo list                 every shown top-level window
//   wininfo window TITLE         top-level windows titled TITLE (shown or not)
//   wininfo children TITLE       the controls inside the first of them
//   wininfo clipboard            the clipboard's text as Windows programs see it
//   wininfo setclipboard TEXT    puts TEXT on the clipboard, as a Windows program
//   wininfo serve                the same requests, one a line on stdin (see Serve)
#include <windows.h>

#include <algorithm>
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

// One request: the verb and its arguments. 0 when done, 1 when there was
// nothing to do it on (the caller may ask again), 2 for a wrong request.
int Run(const std::vector<std::wstring>& args)
{
    const std::wstring verb = args.empty() ? L"" : args[0];
    if (verb == L"list" && args.size() == 1) {
        Search s{L"", true, {}};
        EnumWindows(Top, reinterpret_cast<LPARAM>(&s));
        for (HWND h : s.found) PrintTop(h);
        return 0;
    }
    if ((verb == L"window" || verb == L"children") && args.size() == 2) {
        Search s{args[1], false, {}};
        EnumWindows(Top, reinterpret_cast<LPARAM>(&s));
        if (verb == L"window") {
            for (HWND h : s.found) PrintTop(h);
        } else if (!s.found.empty()) {
            EnumChildWindows(s.found.front(), Child, reinterpret_cast<LPARAM>(s.found.front()));
        }
        return s.found.empty() ? 1 : 0;
    }
    if (verb == L"clipboard" && args.size() == 1) {
        if (!OpenClipboard(nullptr)) return 1;
        std::wstring text;
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
        std::printf("{\"text\":%s}\n", Json(Utf8(text)).c_str());
        return 0;
    }
    if (verb == L"setclipboard" && args.size() == 2) {
        // Lines end in CR LF on the clipboard.
        std::wstring text;
        for (std::size_t i = 0; i < args[1].size(); ++i) {
            if (args[1][i] == L'\n' && (i == 0 || args[1][i - 1] != L'\r')) text += L'\r';
            text += args[1][i];
        }
        // The data needs an owner. Another program may hold the clipboard
        // open a moment: the caller asks again.
        HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        bool set = false;
        if (OpenClipboard(owner)) {
            EmptyClipboard();
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
            if (auto* p = static_cast<wchar_t*>(h ? GlobalLock(h) : nullptr)) {
                std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
                GlobalUnlock(h);
                set = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
            }
            CloseClipboard();
        }
        if (owner) DestroyWindow(owner);
        if (set) std::printf("{\"set\":true}\n");
        return set ? 0 : 1;
    }
    return 2;
}

std::wstring Wide(const std::string& s)
{
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Requests one a line: the verb and its arguments, each as the hex digits
// of its UTF-8 ("-" for an empty one), parted by spaces, so that any text
// fits on the line. Each answer ends with its status and a line ".". A
// process started once answers at once, where starting one per request
// takes Wine a while.
int Serve()
{
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<std::wstring> args;
    std::string arg;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c == ' ' || c == '\n') {
            args.push_back(Wide(arg));
            arg.clear();
            if (c == ' ') continue;
            std::printf("{\"status\":%d}\n.\n", Run(args));
            std::fflush(stdout);
            args.clear();
        } else if (c == '-') {
            continue;
        } else {
            const int next = std::getchar();
            if (next == EOF) break;
            arg += static_cast<char>(digit(static_cast<char>(c)) * 16 + digit(static_cast<char>(next)));
        }
    }
    return 0;
}

} // namespace

// Wide arguments: a title in any script reaches us whatever the code page.
int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == L"serve") return Serve();
    const int status = Run(std::vector<std::wstring>(argv + 1, argv + argc));
    if (status == 2)
        std::fprintf(stderr, "usage: wininfo list | window TITLE | children TITLE | clipboard | setclipboard TEXT"
                             " | serve\n");
    return status;
}
