// Calls both exports in a process that has no QApplication; prints "<calendar> <date-time>".
#include "Pickwerk.h"

#include <cstdio>

int main()
{
    const bool calendar = Pickwerk_Kalender1_GetDate();
    const bool dateTime = Pickwerk_DateTime1_GetDateTime();
    std::printf("%d %d\n", calendar ? 1 : 0, dateTime ? 1 : 0);
    return 0;
}
