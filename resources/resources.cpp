// The resources of POSTLET: its two pictures and two icons, drawn by scripts/draw-art.py and
// embedded from the files beside this one, and its dialog templates. The start-up code hands
// this table to the platform before WinMain runs.
#include <windows.h>

#include <win16/resource.h>

#include "art/program_art_files.h"
#include "resources/templates.h"

const Win16Resource ProgramResources[] = {
    {RT_BITMAP, "NOMAIL_BMP", NOMAIL_BMP_FILE, sizeof NOMAIL_BMP_FILE},
    {RT_BITMAP, "MAIL_BMP", MAIL_BMP_FILE, sizeof MAIL_BMP_FILE},
    {RT_ICON, "NOMAIL_ICON", NOMAIL_ICO_FILE, sizeof NOMAIL_ICO_FILE},
    {RT_ICON, "MAIL_ICON", MAIL_ICO_FILE, sizeof MAIL_ICO_FILE},
    {RT_DIALOG, "SETUPBOX", &SetupBoxTemplate, sizeof SetupBoxTemplate},
    {RT_DIALOG, "LOGINDLG", &LoginDlgTemplate, sizeof LoginDlgTemplate},
    {RT_DIALOG, "SERVERDLG", &ServerDlgTemplate, sizeof ServerDlgTemplate},
    {RT_DIALOG, "POLLWAIT", &PollWaitTemplate, sizeof PollWaitTemplate},
    {RT_DIALOG, "ABOUTBOX", &AboutBoxTemplate, sizeof AboutBoxTemplate},
    {RT_DIALOG, "COLORBOX", &ColorBoxTemplate, sizeof ColorBoxTemplate},
    {RT_DIALOG, "WAVBASEBOX", &WavBaseTemplate, sizeof WavBaseTemplate},
    {RT_DIALOG, "WAVSET", &WavSetTemplate, sizeof WavSetTemplate},
    {0, 0, 0, 0},
};
