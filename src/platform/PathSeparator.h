#pragma once

// The separator of the paths that the tool builds and shows to the user: a
// backslash on Windows, a slash elsewhere. A macro, so that a relative path
// stays one string literal: "data" MWP_SEP "Cache" MWP_SEP.

#ifdef _WIN32
#define MWP_SEP "\\"
#else
#define MWP_SEP "/"
#endif
