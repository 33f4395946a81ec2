// The Windows system header, for the files of this folder that call the
// system directly: without the min and max macros, which clash with the C++
// library, and without ReplaceFile, the system's name for one of its own
// functions and this program's for its own.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef ReplaceFile
#endif
