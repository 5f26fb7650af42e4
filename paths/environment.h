// The notation of environment variables in text settings: "$NAME$" stands for the value of the DOS
// environment variable NAME and "$$" for one "$". Expansion resolves the references; reinsertion
// puts them back into a path the user chose, so that a setting written with references keeps them.
#pragma once

#include <windows.h>

// Capacities of the results, in characters; a variable's name may be up to ENV_NAME_MAX long.
#define EXPAND_MAX 254
#define REINSERT_MAX 149
#define ENV_NAME_MAX 79

// The text with its references resolved, in a buffer of this module that stays valid until the
// next expansion; null after "Malformed environment variable" or "Invalid environment variable"
// has been shown.
LPSTR ExpandEnvironment(LPCSTR text);

// The chosen path with the references of `templateText` put back where their values occur, in a
// buffer of this module that stays valid until the next reinsertion.
LPSTR ReinsertEnvironment(LPCSTR templateText, LPCSTR chosenPath);
