// The system's own window classes, registered once when USER first looks a class up: the
// controls, the dialog class, popup menus and the outline of moving and sizing; and which of
// their windows are passing popups that the journal leaves out (menus, the outline, the list a
// combo box drops).
#include "user/controls.h"
#include "user/dialog_internal.h"
#include "user/drag_outline.h"
#include "user/menu_internal.h"
#include "user/nonclient.h"

namespace win16::user {

void RegisterSystemClasses() {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterDialogClass();
    RegisterMenuClass();
    RegisterOutlineClass();
}

bool IsTransientPopup(const Window& window) {
    return window.windowClass != nullptr && window.windowClass->system &&
           (IsClass(window, kMenuClass) || IsClass(window, kOutlineClass) ||
            IsClass(window, kComboListClass));
}

} // namespace win16::user
