// Hooks: the message-filter hook (WH_MSGFILTER), which sees every message that a dialog box, a
// menu or a message box takes in its own loop before the loop handles it, and the get-message
// hook (WH_GETMESSAGE), which sees every message that GetMessage or PeekMessage takes from the
// queue before its caller does and may change it. Hooks of one kind chain, the one set last
// first; each passes a message on with CallNextHookEx. The other kinds of hook are not offered:
// SetWindowsHookEx refuses them with a null handle.
#include "user/window_internal.h"
#include <win16/handle_table.h>

#include <algorithm>
#include <vector>

namespace win16::user {
namespace {

struct Hook {
    int type = 0;
    HOOKPROCFN proc = nullptr;
};

struct HookState {
    HandleTable<Hook> hooks;
    std::vector<HHOOK> chain; // every hook, the one set last first
};

HookState& State() {
    static HookState state;
    return state;
}

// The first hook of `type` at or after `from` in the chain, or null.
Hook* FirstOfType(std::vector<HHOOK>::const_iterator from, int type) {
    auto& state = State();
    for (auto it = from; it != state.chain.end(); ++it) {
        Hook* hook = state.hooks.Get(*it);
        if (hook != nullptr && hook->type == type) return hook;
    }
    return nullptr;
}

bool Offered(int type) {
    return type == WH_MSGFILTER || type == WH_GETMESSAGE;
}

} // namespace

bool CallMsgFilter(MSG& message, int code) {
    auto& state = State();
    if (state.chain.empty()) return false;
    Hook* first = FirstOfType(state.chain.begin(), WH_MSGFILTER);
    if (first == nullptr || first->proc == nullptr) return false;
    return first->proc(code, 0, MakeFarPointer(&message)) != 0;
}

void CallGetMessageHook(MSG& message) {
    auto& state = State();
    if (state.chain.empty()) return;
    Hook* first = FirstOfType(state.chain.begin(), WH_GETMESSAGE);
    if (first != nullptr && first->proc != nullptr) first->proc(0, 0, MakeFarPointer(&message));
}

} // namespace win16::user

using namespace win16::user;

HHOOK WINAPI SetWindowsHookEx(int type, HOOKPROCFN proc, HINSTANCE instance, HTASK task) {
    if (!win16::user::Offered(type) || proc == nullptr) return 0;
    if (task != 0 && task != GetCurrentTask()) return 0;
    auto& state = win16::user::State();
    HHOOK hook =
        state.hooks.Add(std::make_unique<win16::user::Hook>(win16::user::Hook{type, proc}));
    if (hook != 0) state.chain.insert(state.chain.begin(), hook);
    return hook;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    auto& state = win16::user::State();
    if (!state.hooks.Remove(hook)) return FALSE;
    std::erase(state.chain, hook);
    return TRUE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& state = win16::user::State();
    auto it = std::find(state.chain.begin(), state.chain.end(), hook);
    win16::user::Hook* current = it != state.chain.end() ? state.hooks.Get(*it) : nullptr;
    if (current == nullptr) return 0;
    win16::user::Hook* next = win16::user::FirstOfType(it + 1, current->type);
    return next != nullptr && next->proc != nullptr ? next->proc(code, wParam, lParam) : 0;
}
