/*
 * Pumps the thread's message queue until Quit(), the deadline or a WM_QUIT, sleeping between
 * bursts of messages.
 */
#include "BenchLoop.h"

#include <windows.h>

namespace bench {

void PreparePlatform() {}

void Loop::Run(int ms)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!quit_) {
        MSG msg;
        while (!quit_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Not ours: the program's own loop must still see it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        // Returning at the deadline keeps end - now above zero; otherwise the unsigned subtraction
        // would wrap into a very long wait.
        if (quit_ || now >= end) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Loop::Quit() { quit_ = true; }

} // namespace bench
