// Included before every C++ source when building with GCC 12: its optimiser reports a false
// -Wrestrict inside the standard library's char_traits.h once string concatenations are inlined
// (fixed in GCC 13). The warning is switched off for that header only, not for our code.
#pragma once
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <bits/char_traits.h>
#pragma GCC diagnostic pop
