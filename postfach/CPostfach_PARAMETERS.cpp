/*
 * Gives the record's body file a default: mail.txt in the private temporary folder.
 */
#include "CPostfach_PARAMETERS.h"

#include "platform/Paths.h"

CPostfach_PARAMETERS::CPostfach_PARAMETERS()
    : strBodyFileName(platform::Paths::join(platform::Paths::privateTempFolder(), "mail.txt"))
{
}
