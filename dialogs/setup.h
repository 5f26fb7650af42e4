// The Setup dialog ("SetupBox"): every setting edited on the live Settings record, with a snapshot
// taken at opening for Cancel, and the validation and apply behind OK and Save.
#pragma once

#include <windows.h>

#include "common/settings.h"

// Controls of the Setup dialog that the validation and the apply name.
enum {
    IdSave = 101,
    IdPollInterval = 102,
    IdAlarmInterval = 106,
    IdCaption = 108,
    IdMailFile = 111,
    IdMailReader = 113,
    IdSoundFile = 116
};

// The values at the dialog's opening: the whole record, of which Cancel puts back the setup
// values (never the geometry, which is the main window's), and SetupChanged as it was.
struct SETUPSNAPSHOT {
    SETTINGS settings;
    WORD setupChanged;
};
extern SETUPSNAPSHOT SetupSnapshot;

// The WAVBase backup that Setup made at opening, or empty when none could be made.
extern char SetupWAVBaseBackup[144];

BOOL CALLBACK SETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads the four text edits into Settings and checks them and the login data of the source:
// FALSE after a message, with the focus on the offending edit for the field checks.
BOOL ValidateSetup(HWND dialog, int captionEdit, int mailFileEdit, int readerEdit, int soundEdit);
// Stores the six fields into Settings, the four expanded forms and the scan path.
void ReadSetupFields(HWND dialog);
// OK (1) or Save (IdSave): validates, closes the dialog and brings the running program in line.
void ApplySetup(HWND dialog, int button);

// Puts every setup value of the snapshot back into Settings, and SetupChanged.
void RestoreSetupSnapshot();
// A setting of the dialog as a signed decimal: white space, an optional sign, then digits up to
// the first other character; no digits give 0, and a value beyond 16 bits is held at 32767.
int ParseSetupNumber(LPCSTR text);
