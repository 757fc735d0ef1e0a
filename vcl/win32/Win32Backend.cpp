// The Win32 back end: start-up and ending, the message loop with its key
// funnel, the scheduler's alarm, the program's icon and the error box.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FormPeer.h"
#include "Scheduler.h"
#include "WinPeer.h"

#include <ole2.h>

// Starts and ends the program on Win32 and feeds its messages to the controls. InitApplication
// registers the window classes, creates the parking window, then installs the back end and the
// Application; it has to run before a peer is made, since child windows are created with the
// shared instance and parking handles. Run passes each message to Pump, which offers it to
// KeyFunnel before the usual dispatch. The scheduler joins in through the parking window: Arm sets
// a timer there, and ParkingProc runs the due work when it fires.
extern const vcl::TIconResource MAINICON __attribute__((weak));

namespace vcl::win32 {

namespace {

HINSTANCE instance = nullptr;
// Parent of child windows that have no other, and holder of the alarm timer. Null until
// InitApplication creates it.
HWND parking = nullptr;
HICON bigIcon = nullptr, smallIcon = nullptr;
// Set once, before the classes are registered; FormClass hands out a pointer into it, so it must
// not change afterwards.
std::wstring formClass;
constexpr UINT_PTR kAlarm = 1;

// Whether a screen reader runs. Every dispatch asks, a timer's tick too, so
// the answer is kept: read again when the system tells of a change, and at
// most a second old for a reader that sets it without telling.
ULONGLONG readerAskedAt = 0;
bool readerKnown = false, reader = false;

bool ScreenReaderRunning()
{
    const ULONGLONG now = GetTickCount64();
    if (!readerKnown || now - readerAskedAt >= 1000) {
        BOOL on = FALSE;
        // A failed query counts as no reader, and that answer is kept for the second too.
        reader = SystemParametersInfoW(SPI_GETSCREENREADER, 0, &on, 0) && on;
        readerKnown = true;
        readerAskedAt = now;
    }
    return reader;
}

LRESULT CALLBACK ParkingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER && wp == kAlarm) {
        // One shot: the scheduler asks for the next wake-up as it runs.
        KillTimer(hwnd, kAlarm);
        // Comes after the kill: a new wake-up armed during RunDue uses the same timer id, and a
        // later kill would drop it.
        Safe([] { AppScheduler().RunDue(); });
        return 0;
    }
    // Only marks the answer stale; the next ScreenReaderRunning asks again. The message still goes
    // on to the default handling.
    if (msg == WM_SETTINGCHANGE && wp == SPI_SETSCREENREADER) readerKnown = false;
    LRESULT result = 0;
    bool done = false;
    // Parked controls send their notifications to this window as their parent, so they are handed
    // back to their peers here as well.
    Safe([&] { done = WinPeer::ReflectToChild(msg, wp, lp, result); });
    return done ? result : DefWindowProcW(hwnd, msg, wp, lp);
}

// The containers (panel, tab page, notebook) and the bevel draw themselves
// in their subclass; the class itself only keeps the defaults.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// XPM text (one character per pixel, "c None" transparent) as an icon.
HICON IconFromXpm(const char* const* xpm)
{
    if (!xpm) return nullptr;
    int w = 0, h = 0, colours = 0, cpp = 0;
    // The first string holds width, height, number of colours and characters per pixel; the colour
    // lines follow, then one string per row.
    std::istringstream head(xpm[0]);
    head >> w >> h >> colours >> cpp;
    if (w <= 0 || h <= 0 || cpp <= 0) return nullptr;
    struct Entry {
        std::string key;
        std::uint32_t argb;
    };
    std::vector<Entry> table;
    for (int i = 0; i < colours; ++i) {
        const std::string line = xpm[1 + i];
        Entry e{line.substr(0, std::size_t(cpp)), 0};
        // The search starts behind the key, so a key holding a blank or a c does not confuse it.
        // With one character per pixel, "a c #FF8000" gives key "a" and 0xFFFF8000; a value
        // without # stays 0, fully transparent.
        const auto c = line.find(" c ", std::size_t(cpp));
        if (c != std::string::npos) {
            const std::string value = line.substr(c + 3);
            if (value.size() >= 7 && value[0] == '#')
                e.argb = 0xFF000000u | std::uint32_t(std::strtoul(value.substr(1, 6).c_str(), nullptr, 16));
        }
        table.push_back(e);
    }
    BITMAPV5HEADER bi{};
    bi.bV5Size = sizeof(bi);
    bi.bV5Width = w;
    // The negative height puts the top row first, so px[y * w + x] follows the order of the XPM
    // rows.
    bi.bV5Height = -h;
    bi.bV5Planes = 1;
    bi.bV5BitCount = 32;
    bi.bV5Compression = BI_BITFIELDS;
    bi.bV5RedMask = 0x00FF0000;
    bi.bV5GreenMask = 0x0000FF00;
    bi.bV5BlueMask = 0x000000FF;
    bi.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!colour) return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
        const char* row = xpm[1 + colours + y];
        for (int x = 0; x < w; ++x) {
            const std::string key(row + std::size_t(x * cpp), std::size_t(cpp));
            // A key missing from the table stays transparent; if one is listed twice, the last
            // entry wins.
            std::uint32_t v = 0;
            for (const Entry& e : table)
                if (e.key == key) v = e.argb;
            px[y * w + x] = v;
        }
    }
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are freed here and the caller gets only the
    // icon.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

std::optional<TKey> ClassicKey(WPARAM vk)
{
    switch (vk) {
    case VK_TAB: return TKey::Tab;
    case VK_LEFT: return TKey::Left;
    case VK_RIGHT: return TKey::Right;
    case VK_UP: return TKey::Up;
    case VK_DOWN: return TKey::Down;
    default: return std::nullopt;
    }
}

// GetKeyState sets the top bit of a short for a held key, hence the negative test. It tells the
// state as of the message being handled, not of this instant.
bool Down(int vk) { return GetKeyState(vk) < 0; }

TShiftState Shift()
{
    TShiftState s = TShiftState::None;
    if (Down(VK_SHIFT)) s = s | TShiftState::ssShift;
    if (Down(VK_CONTROL)) s = s | TShiftState::ssCtrl;
    if (Down(VK_MENU)) s = s | TShiftState::ssAlt;
    return s;
}

class Win32Backend final : public Backend {
public:
    Win32Backend()
    {
        AppScheduler().OnWakeChanged = [](std::int64_t due) { Arm(due); };
        // Work scheduled before the callback was set still needs its alarm.
        Arm(AppScheduler().NextDueUs());
    }
    ~Win32Backend() override
    {
        // Cleared before the kill, so that no later change arms the timer again.
        AppScheduler().OnWakeChanged = nullptr;
        KillTimer(parking, kAlarm);
    }

    std::unique_ptr<ControlPeer> CreatePeer(TControl* c, TPeerKind kind) override { return MakeControlPeer(c, kind); }

    void Run() override
    {
        // GetMessageW returns 0 for the WM_QUIT that PostQuit causes and -1 on an error; both end
        // the loop.
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) Pump(msg);
    }
    void PostQuit() override { PostQuitMessage(0); }
    void ShowError(const std::string& title, const std::string& text) override { ShowErrorBox(title, text); }
    void SetIcon(const TIconResource& icon) override
    {
        bigIcon = IconFromXpm(icon.Xpm32);
        smallIcon = IconFromXpm(icon.Xpm16);
    }
    void EndOfDispatch() override
    {
        ApplyPutOff();
        FormPeer::ShowPutOff();
        // Live regions are watched only while a screen reader runs.
        if (Application && ScreenReaderRunning()) Application->CheckLiveRegions();
    }

private:
    static void Arm(std::int64_t due)
    {
        if (!parking) return;
        if (due < 0 || AppScheduler().Manual()) {
            // Nothing to wake for: no timer at all, so an idle program sleeps.
            KillTimer(parking, kAlarm);
            return;
        }
        const int delay = Scheduler::AlarmDelayMs(due, AppScheduler().GetClock().NowUs());
        // Setting the same id again replaces the running timer, so at most one alarm is pending.
        SetTimer(parking, kAlarm, UINT(delay), nullptr);
    }
};

Win32Backend* backend = nullptr;

} // namespace

HINSTANCE Instance() { return instance; }
HWND Parking() { return parking; }
HICON BigIcon() { return bigIcon; }
HICON SmallIcon() { return smallIcon; }
const wchar_t* const kPanelClass = L"VclPanel";
const wchar_t* const kBevelClass = L"VclBevel";
const wchar_t* FormClass() { return formClass.c_str(); }

void RegisterClasses()
{
    // One structure serves all the registrations, so a field keeps its value until it is set
    // again: the panel class inherits CS_DBLCLKS from the form class.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = formClass.c_str();
    wc.style = CS_DBLCLKS;
    RegisterClassExW(&wc);
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kBevelClass;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = ParkingProc;
    wc.lpszClassName = L"VclParking";
    wc.style = 0;
    RegisterClassExW(&wc);
}

// Returns true when the key is used up; Pump then skips translation too, so no WM_CHAR follows.
bool KeyFunnel(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const WPARAM vk = msg.wParam;
    const bool enter = vk == VK_RETURN, escape = vk == VK_ESCAPE, space = vk == VK_SPACE;
    const std::optional<TKey> classic = ClassicKey(vk);
    if (!enter && !escape && !space && !classic) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    auto* formPeer = dynamic_cast<FormPeer*>(WinPeer::Of(root));
    if (!formPeer) return false;
    auto* form = dynamic_cast<TForm*>(formPeer->Control());
    if (!form) return false;
    TControl* focused = nullptr;
    // The focus may lie in an inner window without a peer, so the walk goes up to the nearest one
    // that has it. The root is looked at last, so the result can be the form itself.
    for (HWND h = GetFocus(); h && !focused; h = h == root ? nullptr : GetParent(h))
        if (WinPeer* p = WinPeer::Of(h)) focused = p->Control();
    const TShiftState shift = Shift();
    bool taken = false;
    Safe([&] {
        if (space) {
            // Space on a face clicks its twin, once per press.
            if (shift != TShiftState::None || !focused || !focused->HoverTwin()) return;
            taken = true;
            // Bit 30 is set when the key was already down. Auto-repeats are thus swallowed without
            // another click, as taken is already true.
            if (!(msg.lParam & (1 << 30))) focused->UserPress();
            return;
        }
        if (classic) {
            // The focused control, or the form if there is none, has the first say. Only a Tab it
            // leaves moves the focus; with Ctrl or Alt held, the Tab goes on to normal dispatch.
            taken = (focused ? focused : form)->UserKeyDown(*classic, shift);
            if (!taken && vk == VK_TAB && !Contains(shift, TShiftState::ssCtrl) && !Contains(shift, TShiftState::ssAlt)) {
                FocusNext(GetFocus() ? GetFocus() : root, Contains(shift, TShiftState::ssShift));
                taken = true;
            }
            return;
        }
        const bool modifiers = shift != TShiftState::None;
        // The form as its own focused control counts as no control for Enter and Escape.
        if (focused == form) focused = nullptr;
        taken = form->UserDialogKey(enter, escape, modifiers, focused);
    });
    return taken;
}

void Pump(const MSG& msg)
{
    if (KeyFunnel(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void ShowErrorBox(const std::string& title, const std::string& text)
{
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, W(text).c_str(), W(title).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

double ScaleOf(HWND hwnd)
{
    using GetDpi = UINT(WINAPI*)(HWND);
    // Looked up at run time, once, because a direct import would keep the program from starting on
    // systems that lack the function.
    static const auto get = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow"))) : nullptr;
    }();
    // Without per-monitor scales (before Windows 10), the system's.
    const UINT dpi = !hwnd ? 96 : get ? get(hwnd) : UINT(SystemDpi());
    // 144 dpi gives 1.5. No window gives 1.0, and so does a dpi of 0.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

} // namespace vcl::win32

namespace vcl {

void InitApplication(const char*)
{
    using namespace win32;
    // The title is the program's own base name, read as the system has it
    // (the narrow argv[0] may have lost letters).
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A cut-off path returns the full buffer size, so only a smaller count is complete;
        // otherwise the buffer doubles, 260 to 520 and on. A failure returns 0 and leaves an empty
        // path.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring base = path.substr(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/") + 1);
    // Only the last extension goes: "My.App.exe" becomes "My.App". A leading dot is kept, so the
    // name never ends up empty through this.
    if (auto dot = base.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) base = base.substr(0, dot);

    if (!instance) {
        instance = GetModuleHandleW(nullptr);
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        // The rich-text box's clipboard and drag and drop, and the screen
        // readers' property service, are COM's.
        OleInitialize(nullptr);
        // Loading the library registers the rich-edit window class; it stays loaded, so the class
        // remains available.
        LoadLibraryW(L"Msftedit.dll");
        // One window class per program: the desktop tells the programs apart.
        formClass = base;
        RegisterClasses();
        // A real top-level window, though never shown: broadcasts such as WM_SETTINGCHANGE do not
        // reach message-only windows.
        parking = CreateWindowExW(WS_EX_TOOLWINDOW, L"VclParking", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                                  nullptr);
    }
    // Conversions follow the user's decimal separator.
    wchar_t sep[4] = {};
    // The count includes the closing null, so 2 means exactly one character. A longer or non-ASCII
    // separator leaves the setting alone.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 4) == 2 && sep[0] < 0x80)
        SetDecimalSeparator(char(sep[0]));

    if (!backend) {
        backend = new Win32Backend;
        SetBackend(backend);
    }
    if (!Application) Application = new TApplication;
    Application->SetTitle(U(base));
    // The symbol is weak: its address is null in a program that defines no icon.
    if (&MAINICON) backend->SetIcon(MAINICON);
}

void DoneApplication()
{
    delete Application;
    // The library lets go of the back end before it is deleted. Clearing the pointer lets a later
    // InitApplication make a new one, while the classes and the parking window stay.
    SetBackend(nullptr);
    delete win32::backend;
    win32::backend = nullptr;
}

} // namespace vcl
