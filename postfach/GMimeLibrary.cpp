/*
 * Calls g_mime_init once per process; std::call_once makes concurrent first calls wait.
 */
#include "GMimeLibrary.h"

#include <gmime/gmime.h>

#include <mutex>

namespace postfach {

void GMimeLibrary::initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace postfach
