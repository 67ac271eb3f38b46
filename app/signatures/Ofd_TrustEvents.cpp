/*
 * One emitter of trustChanged, created on the first call of instance().
 */
#include "Ofd_TrustEvents.h"

Ofd_TrustEvents& Ofd_TrustEvents::instance()
{
    static Ofd_TrustEvents events;
    return events;
}
