// SPDX-License-Identifier: MIT
// The allocation-failure sweep every walker and parser test runs: the run
// once with every allocation granted, to count them, then once for every k
// with the k-th allocation refused. After each refused run no pool block may
// be live; what else the run must show, the caller's Refused checks.
#pragma once

#include "sim/FirmwareSimulator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// Returns the number of allocations of the granted run.
template <typename GrantedRun, typename RefusedRun>
std::size_t SweepAllocations(sim::Firmware &Fw, GrantedRun &&Granted, RefusedRun &&Refused) {
  Fw.ClearAllocationFaults();
  Granted();
  const std::size_t Count = Fw.AllocationsSinceFaultPlan();
  for (std::size_t K = 1; K <= Count; ++K) {
    SCOPED_TRACE("allocation " + std::to_string(K) + " of " + std::to_string(Count) + " refused");
    Fw.FailAllocationNumber(K);
    Refused();
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u) << "pool blocks left behind";
  }
  return Count;
}
