/*
 * Forwards folder protection and folder deletion to the helper library, calling it from this
 * library's own code.
 */
#include "SharedStateProbe.h"

#include "CKel_Standard1.h"

namespace sharedstate_probe {

void protectFolder(const std::string& folder)
{
    CKel_Standard1::SetProtectedFolders({folder});
}

bool deleteFolder(const std::string& folder)
{
    return CKel_Standard1::DeleteFolder(folder, true, true);
}

}
