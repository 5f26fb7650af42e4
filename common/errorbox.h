// The one way in which errors reach the user.
#pragma once

#include <windows.h>

void ErrorBox(LPCSTR text);
void NetErrorBox(LPCSTR text);
