// SetTimer and KillTimer: timers live in the queue of the thread that owns
// them and become WM_TIMER when that thread looks for messages.
#include <algorithm>
#include <atomic>
#include <climits>

#include "queue.h"
#include "window_internal.h"
#include "window_table.h"
#include "win32/clock.h"
#include "win32/loop.h"
#include "win32/sync.h"

namespace winplat {

// Gives the wait until the earliest timer is due: -1 when there are no timers, 0 when one is
// already due, otherwise the gap clamped to INT_MAX. For example, due 1500 and now 1200 give 300.
// Under the manual clock it returns -1, since moving the clock wakes the loop.
int NextTimerDelayLocked(ThreadQueue& q, uint64_t now) {
    if (q.timers.empty()) return -1;
    uint64_t next = UINT64_MAX;
    for (auto& t : q.timers) next = std::min(next, t.due);
    if (next <= now) return 0;
    if (ManualClockInstalled()) return -1;  // the clock hook wakes the loop
    uint64_t wait = next - now;
    return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

// Picks the earliest due timer that passes the window filter. Only a removing call pushes its due
// time forward, so a peek leaves the same timer to be taken again. The WM_TIMER's lParam carries
// the timer's procedure.
bool TakeTimerLocked(ThreadQueue& q, HWND filter, UINT filterMin, UINT filterMax, bool remove,
                     MSG* out, uint64_t now) {
    if (!RangeMatches(filterMin, filterMax, WM_TIMER)) return false;
    Timer* best = nullptr;
    for (auto& t : q.timers)
        if (t.due <= now && (!best || t.due < best->due) && WindowFilterMatches(filter, t.hwnd))
            best = &t;
    if (!best) return false;
    *out = MSG{best->hwnd,
               WM_TIMER,
               best->id,
               reinterpret_cast<LPARAM>(best->proc),
               static_cast<DWORD>(now),
               POINT{0, 0}};
    // Missed periods are not caught up: the next one counts from now.
    if (remove) best->due = now + best->elapse;
    return true;
}

// A null hwnd means thread timers in the caller's queue. A window's timers are looked up in the
// queue of the thread that owns the window.
bool IsTimerSet(HWND hwnd, UINT_PTR id) {
    auto q = hwnd ? QueueOfThread(WindowThread(hwnd)) : CurrentQueue();
    if (!q) return false;
    std::lock_guard<std::mutex> g(q->lock);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) return true;
    return false;
}

// All three must match, so a procedure replaced by a later SetTimer no longer counts as valid.
bool TimerProcValid(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->lock);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
    return false;
}

// Removes every timer of the window. If the thread has no queue, there is nothing to remove.
void KillWindowTimers(DWORD threadId, HWND hwnd) {
    auto q = QueueOfThread(threadId);
    if (!q) return;
    std::lock_guard<std::mutex> g(q->lock);
    auto& ts = q->timers;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
             ts.end());
}

}  // namespace winplat

using namespace winplat;

// Clamps the period to the Windows bounds. A call repeating an existing (hwnd, id) pair resets
// that timer's procedure, period and due time instead of adding one.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    static std::atomic<UINT_PTR> nextThreadTimer{0x7F00};
    elapseMs = std::max<UINT>(elapseMs, USER_TIMER_MINIMUM);
    elapseMs = std::min<UINT>(elapseMs, USER_TIMER_MAXIMUM);
    if (hwnd) {
        DWORD tid = WindowThread(hwnd);
        if (!tid) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (tid != GetCurrentThreadId()) {  // Windows: the window must be the caller's
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    auto q = CurrentQueue();
    uint64_t due = NowMilliseconds() + elapseMs;
    std::lock_guard<std::mutex> g(q->lock);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
            t.elapse = elapseMs;
            t.proc = proc;
            t.due = due;
            return hwnd ? (id ? id : 1) : id;
        }
    // A new thread timer takes the next value of a process-wide counter, whatever id was passed.
    if (!hwnd) id = nextThreadTimer++;
    q->timers.push_back(Timer{hwnd, id, elapseMs, proc, due});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        DWORD tid = WindowThread(hwnd);
        if (!tid) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = QueueOfThread(tid);
    } else {
        q = CurrentQueue();
    }
    // Returns FALSE without setting an error when the owning thread has no queue.
    if (!q) return FALSE;
    std::lock_guard<std::mutex> g(q->lock);
    auto& ts = q->timers;
    for (auto it = ts.begin(); it != ts.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            ts.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
