// The dialog templates of POSTLET, one file each in this folder, listed in ProgramResources.
#pragma once

#include <windows.h>

#include <win16/resource.h>

// The styles that the templates' controls have in common.
namespace template_styles {
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD Edit = Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD Button = Child | WS_TABSTOP | BS_PUSHBUTTON;
} // namespace template_styles

extern const DLGTEMPLATE16 PollWaitTemplate;
extern const DLGTEMPLATE16 SetupBoxTemplate;
extern const DLGTEMPLATE16 LoginDlgTemplate;
extern const DLGTEMPLATE16 ServerDlgTemplate;
extern const DLGTEMPLATE16 AboutBoxTemplate;
extern const DLGTEMPLATE16 ColorBoxTemplate;
extern const DLGTEMPLATE16 WavBaseTemplate;
extern const DLGTEMPLATE16 WavSetTemplate;
