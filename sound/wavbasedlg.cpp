// The WAVBase dialogs. The WAVBase dialog changes the live table and Settings.WAVBaseDefault as
// the user works; what Cancel needs is a backup of the table on disk, made when the dialog
// opens, and a copy of the default sound. An entry's sound file is kept as typed, with its
// environment references, so that a changed variable takes effect; only the Add dialog stores
// the expanded name, as the user has just picked a real file.
#include "sound/wavbasedlg.h"

#include "common/errorbox.h"
#include "common/program.h"
#include "common/settings.h"
#include "paths/browse.h"
#include "paths/environment.h"
#include "paths/pathcheck.h"
#include "sound/playsound.h"
#include "sound/wavbase.h"

#include <cstdio>
#include <cstring>

namespace {

// These ids must equal those in WavBaseItems.
enum {
    DefaultEdit = 101,
    DefaultBrowse = 102,
    DefaultTest = 103,
    EntryList = 104,
    SoundEdit = 105,
    SoundBrowse = 106,
    SoundTest = 107,
    AddButton = 108,
    DeleteButton = 109,
    WavBaseHelp = 110
};
// The numbers overlap those above without conflict, as an id is looked up within one dialog; the
// names must differ, because both enums share a scope.
enum {
    MatchEdit = 101,
    NewSoundEdit = 102,
    NewSoundBrowse = 103,
    NewSoundTest = 104,
    AddHelp = 105
};
enum { WavBaseContext = 4, AddContext = 5 };

// Index, in the table and the list alike, of the entry whose sound file the edit holds. It names
// an entry only while the table is not empty, and it trails the list's selection until
// OnSelectionChange has stored the edit.
int16_t currentEntry = 0;
// Zero while OnInit fills the controls, because setting an edit's text sends EN_UPDATE back to the
// dialog procedure before the rest is set up.
WORD dialogReady = 0;
WORD listEmpty = 0;
// An empty name means there is no backup: restoring and dropping then both do nothing.
char BackupName[144] = "";
char DefaultAtOpening[sizeof(Settings.WAVBaseDefault)];
char DefaultExpandedAtOpening[sizeof(Settings.WAVBaseDefaultExpanded)];

void EnableItem(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

BOOL EditIsEmpty(HWND dialog, int id) {
    return GetWindowTextLength(GetDlgItem(dialog, id)) == 0;
}

// Plays what the edit shows now, stored or not; PlaySoundFile expands the environment references.
void PlayEdit(HWND dialog, int id) {
    char text[128];
    GetDlgItemText(dialog, id, text, sizeof(text));
    PlaySoundFile(text);
}

// The list box has no LBS_SORT, so each string is appended and line i stays entry i of the table.
// Selection, deletion and currentEntry all rely on this. Redrawing is off during the fill, so the
// list paints once at the end.
void FillList(HWND dialog) {
    HWND list = GetDlgItem(dialog, EntryList);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < WAVBase.entryCount; ++i)
        SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer(WAVBase.entries[i].match));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Shows an entry: its line selected, its sound file in the edit.
void ShowEntry(HWND dialog, int index) {
    // A selection set by message sends no LBN_SELCHANGE, so OnSelectionChange does not run from
    // here.
    SendDlgItemMessage(dialog, EntryList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SetDlgItemText(dialog, SoundEdit, WAVBaseSoundFile(index));
}

// Reads the sound edit to decide on its Test button, so callers set the edit's text first.
void EnableEntryControls(HWND dialog, BOOL enable) {
    EnableItem(dialog, SoundEdit, enable);
    EnableItem(dialog, SoundBrowse, enable);
    EnableItem(dialog, SoundTest, enable && !EditIsEmpty(dialog, SoundEdit));
    EnableItem(dialog, DeleteButton, enable);
    listEmpty = !enable;
}

// Stores the sound-file edit into currentEntry; FALSE, after the check's message, when the text
// names no usable sound file.
BOOL ApplySoundEdit(HWND dialog) {
    char text[sizeof(WAVBaseEntry::soundFile)];
    GetDlgItemText(dialog, SoundEdit, text, sizeof(text));
    LPCSTR expanded = ExpandEnvironment(text);
    if (!CheckSoundFile(expanded != nullptr ? expanded : "")) return FALSE;
    // The comparison ignores case, so text that differs only in capitals counts as unchanged and
    // does not set WAVBaseChanged.
    if (lstrcmpi(text, WAVBaseSoundFile(currentEntry)) == 0) return TRUE;
    return ReplaceWAVBaseSound(currentEntry, text);
}

// Back to the entry being edited, after its sound file was refused.
void StayOnEntry(HWND dialog) {
    // The user's click has already moved the selection, so it is put back to match the edit.
    SendDlgItemMessage(dialog, EntryList, LB_SETCURSEL, static_cast<WPARAM>(currentEntry), 0);
    SetFocus(GetDlgItem(dialog, SoundEdit));
}

void OnInit(HWND dialog) {
    HelpTarget = dialog;
    dialogReady = 0;
    WAVBaseChanged = 0;
    FillList(dialog);
    SetDlgItemText(dialog, DefaultEdit, Settings.WAVBaseDefault);
    if (WAVBase.entryCount > 0) {
        ShowEntry(dialog, 0);
        SendDlgItemMessage(dialog, SoundEdit, EM_LIMITTEXT, 127, 0);
    }
    // Taken before the user can change anything, as later edits go straight into the live table.
    MakeWAVBaseBackup(BackupName, sizeof(BackupName));
    lstrcpyn(DefaultAtOpening, Settings.WAVBaseDefault, sizeof(DefaultAtOpening));
    lstrcpyn(DefaultExpandedAtOpening, Settings.WAVBaseDefaultExpanded,
             sizeof(DefaultExpandedAtOpening));
    EnableItem(dialog, DefaultTest, Settings.WAVBaseDefault[0] != '\0');
    EnableEntryControls(dialog, WAVBase.entryCount > 0);
    currentEntry = 0;
    dialogReady = 1;
}

void OnOk(HWND dialog) {
    GetDlgItemText(dialog, DefaultEdit, Settings.WAVBaseDefault, 127);
    LPCSTR expanded = ExpandEnvironment(Settings.WAVBaseDefault);
    lstrcpyn(Settings.WAVBaseDefaultExpanded, expanded != nullptr ? expanded : "",
             sizeof(Settings.WAVBaseDefaultExpanded));
    // An empty default is accepted without a check; a failed expansion is not. The settings are
    // already overwritten at this point, but the dialog stays open and Cancel still has the
    // copies.
    if (expanded == nullptr || (Settings.WAVBaseDefaultExpanded[0] != '\0' &&
                                !CheckSoundFile(Settings.WAVBaseDefaultExpanded))) {
        SetFocus(GetDlgItem(dialog, DefaultEdit));
        return;
    }
    if (WAVBase.entryCount > 0 && !ApplySoundEdit(dialog)) {
        StayOnEntry(dialog);
        return;
    }
    // Only after both checks have passed: a refused OK leaves the dialog open, and Cancel then
    // still needs the backup.
    DropWAVBaseBackup(BackupName);
    BackupName[0] = '\0';
    EndDialog(dialog, 1);
}

void OnCancel(HWND dialog) {
    RestoreWAVBaseBackup(BackupName);
    BackupName[0] = '\0';
    lstrcpyn(Settings.WAVBaseDefault, DefaultAtOpening, sizeof(Settings.WAVBaseDefault));
    lstrcpyn(Settings.WAVBaseDefaultExpanded, DefaultExpandedAtOpening,
             sizeof(Settings.WAVBaseDefaultExpanded));
    EndDialog(dialog, 0);
}

void OnSelectionChange(HWND dialog) {
    if (!ApplySoundEdit(dialog)) {
        StayOnEntry(dialog);
        return;
    }
    LRESULT selected = SendDlgItemMessage(dialog, EntryList, LB_GETCURSEL, 0, 0);
    // With no line selected the list answers LB_ERR, which is negative.
    if (selected < 0 || selected >= WAVBase.entryCount) return;
    currentEntry = static_cast<int16_t>(selected);
    SetDlgItemText(dialog, SoundEdit, WAVBaseSoundFile(currentEntry));
}

void OnAdd(HWND dialog) {
    DLGPROCFN proc = MakeProcInstance(WAVSETDLGPROC, ProgramInstance);
    int result = DialogBox(ProgramInstance, "WavSet", dialog, proc);
    FreeProcInstance(proc);
    // The Add dialog took the help requests for itself; they come back here.
    HelpTarget = dialog;
    // The Add dialog puts the entry into the table itself and answers 1 only then. Sorting may
    // have shifted the other entries, so the list is filled anew and shown from the top.
    if (result != 1) return;
    WAVBaseChanged = 1;
    FillList(dialog);
    currentEntry = 0;
    ShowEntry(dialog, 0);
    // Still tells the state before the addition: the first entry brings the disabled controls back
    // to life.
    if (listEmpty) {
        SendDlgItemMessage(dialog, SoundEdit, EM_LIMITTEXT, 127, 0);
        EnableEntryControls(dialog, TRUE);
    }
}

void OnDelete(HWND dialog) {
    if (WAVBase.entryCount == 0) return;
    // The longest question fits: 26 characters before the match, 59 of match, 2 after it and the
    // closing zero make 88.
    char question[100];
    std::snprintf(question, sizeof(question), "Delete WAVBase entry for \"%.*s\"?", 60,
                  WAVBase.entries[currentEntry].match);
    if (MessageBox(dialog, question, "Postlet", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    DeleteWAVBaseEntry(currentEntry);
    WAVBaseChanged = 1;
    // The same index leaves table and list together, so lines and entries stay aligned.
    SendDlgItemMessage(dialog, EntryList, LB_DELETESTRING, static_cast<WPARAM>(currentEntry), 0);
    if (WAVBase.entryCount > 0) {
        // The next entry has moved into the freed place, except after deleting the last: with
        // three entries and currentEntry 2, the count drops to 2 and currentEntry becomes 1.
        if (currentEntry >= WAVBase.entryCount)
            currentEntry = static_cast<int16_t>(WAVBase.entryCount - 1);
        ShowEntry(dialog, currentEntry);
        return;
    }
    SetDlgItemText(dialog, SoundEdit, "");
    EnableEntryControls(dialog, FALSE);
}

void Help(HWND dialog, DWORD context) {
    WinHelp(dialog, HelpFile, HELP_CONTEXT, context);
}

// An empty match text closes the dialog like Cancel, while a refused text keeps it open with the
// focus on the edit at fault.
void OnAddOk(HWND dialog) {
    char match[sizeof(WAVBaseEntry::match)];
    GetDlgItemText(dialog, MatchEdit, match, sizeof(match));
    if (match[0] == '\0') {
        EndDialog(dialog, 0);
        return;
    }
    // The INI key is "match#sound file" and is split at its first "#", so a match "a#b" would load
    // again as "a".
    if (std::strchr(match, '#') != nullptr) {
        ErrorBox("String may not contain '#'");
        SetFocus(GetDlgItem(dialog, MatchEdit));
        return;
    }
    char sound[sizeof(WAVBaseEntry::soundFile)];
    GetDlgItemText(dialog, NewSoundEdit, sound, sizeof(sound));
    LPCSTR expanded = ExpandEnvironment(sound);
    if (expanded == nullptr) expanded = "";
    if (!CheckSoundFile(expanded)) {
        SetFocus(GetDlgItem(dialog, NewSoundEdit));
        return;
    }
    EndDialog(dialog, AddWAVBaseEntry(match, expanded) ? 1 : 0);
}

} // namespace

BOOL CALLBACK WAVBASEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_USER:
        if (wParam != HELP_REQUEST) return FALSE;
        Help(dialog, WavBaseContext);
        return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
    }
    // In the 16-bit layout of WM_COMMAND, wParam is the control's id and the high word of lParam
    // the notification.
    WORD notification = HIWORD(lParam);
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case DefaultEdit:
        if (notification == EN_UPDATE && dialogReady)
            EnableItem(dialog, DefaultTest, !EditIsEmpty(dialog, DefaultEdit));
        return TRUE;
    case DefaultBrowse:
        // The choice is the default at once; Cancel puts back the copy taken at opening.
        BrowseForFile(dialog, GetDlgItem(dialog, DefaultEdit), Settings.WAVBaseDefault,
                      sizeof(Settings.WAVBaseDefault) - 1, SoundFilters, "WAVBase default");
        return TRUE;
    case SoundBrowse: {
        // Only the edit changes; the entry takes the text when the edit is applied.
        char chosen[sizeof(WAVBaseEntry::soundFile) + 1];
        BrowseForFile(dialog, GetDlgItem(dialog, SoundEdit), chosen, sizeof(chosen) - 1,
                      SoundFilters, "WAVBase sound file");
        return TRUE;
    }
    case DefaultTest: PlayEdit(dialog, DefaultEdit); return TRUE;
    case EntryList:
        if (notification == LBN_SELCHANGE && dialogReady) OnSelectionChange(dialog);
        return TRUE;
    case SoundEdit:
        if (notification == EN_UPDATE && dialogReady)
            EnableItem(dialog, SoundTest, !EditIsEmpty(dialog, SoundEdit));
        return TRUE;
    case SoundTest: PlayEdit(dialog, SoundEdit); return TRUE;
    case AddButton: OnAdd(dialog); return TRUE;
    case DeleteButton: OnDelete(dialog); return TRUE;
    case WavBaseHelp: Help(dialog, WavBaseContext); return TRUE;
    default: return FALSE;
    }
}

BOOL CALLBACK WAVSETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        HelpTarget = dialog;
        SendDlgItemMessage(dialog, MatchEdit, EM_LIMITTEXT, 60, 0);
        SendDlgItemMessage(dialog, NewSoundEdit, EM_LIMITTEXT, 127, 0);
        // The edit starts empty; EN_UPDATE enables Test once it holds text.
        EnableItem(dialog, NewSoundTest, FALSE);
        return TRUE;
    case WM_USER:
        if (wParam != HELP_REQUEST) return FALSE;
        Help(dialog, AddContext);
        return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
    }
    switch (wParam) {
    case IDOK: OnAddOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case NewSoundEdit:
        if (HIWORD(lParam) == EN_UPDATE)
            EnableItem(dialog, NewSoundTest, !EditIsEmpty(dialog, NewSoundEdit));
        return TRUE;
    case NewSoundBrowse: {
        char chosen[sizeof(WAVBaseEntry::soundFile) + 1];
        BrowseForFile(dialog, GetDlgItem(dialog, NewSoundEdit), chosen, sizeof(chosen) - 1,
                      SoundFilters, "WAVBase sound file");
        return TRUE;
    }
    case NewSoundTest: PlayEdit(dialog, NewSoundEdit); return TRUE;
    case AddHelp: Help(dialog, AddContext); return TRUE;
    default: return FALSE;
    }
}
