// SPDX-License-Identifier: MIT
/* The test build of libnsgdevpath (nsgdevpath_testing) exports one function
 * more than the installed library: a hook that makes an allocation fail. */
#ifndef NSG_DEVPATH_TESTING_H
#define NSG_DEVPATH_TESTING_H

#include <nsg/devpath.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On the calling thread, the allocation that follows the next count
 * successful ones fails, once; a negative count turns the failure off.
 * Other threads are not affected. */
NSGDP_API void nsgdp_fail_allocation_after(long count);

#ifdef __cplusplus
}
#endif

#endif /* NSG_DEVPATH_TESTING_H */
