// Resources of a module: dialog templates, bitmaps and icons asked for by name. A program (or a
// DLL) lists its resources in a table and hands it to the layer once, before it asks for any;
// the start-up code does that for the program with the table `ProgramResources`.
#pragma once

#include <windows.h>

#include <cstddef>

#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_GROUP_ICON 14

// A control of a dialog template, in dialog units.
struct DLGITEMTEMPLATE16 {
    LPCSTR className; // "BUTTON", "STATIC", "EDIT", "LISTBOX", "SCROLLBAR", "COMBOBOX" or a class
    DWORD style;
    int16_t x, y, cx, cy;
    WORD id;
    LPCSTR text;
};

// A dialog template, in dialog units of its font.
struct DLGTEMPLATE16 {
    DWORD style;
    int16_t x, y, cx, cy;
    LPCSTR caption;
    WORD pointSize; // with DS_SETFONT
    LPCSTR faceName;
    const DLGITEMTEMPLATE16* items;
    int itemCount;
};

// One resource. Bitmaps are the bytes of a .BMP file, icons the bytes of an .ICO file (the layer
// reads them as Windows does); a dialog's data is a DLGTEMPLATE16.
struct Win16Resource {
    WORD type;
    LPCSTR name; // upper-case name, or MAKEINTRESOURCE(id)
    const void* data;
    size_t size;
};

// Registers a module's resources; the table ends with an entry whose data is null.
void WINAPI RegisterResources(HINSTANCE module, const Win16Resource* table);
// The resource of `type` named `name` (names compared without regard to case), or null.
const Win16Resource* WINAPI FindModuleResource(HINSTANCE module, LPCSTR name, WORD type);

// The program's own table, defined by the program.
extern const Win16Resource ProgramResources[];
