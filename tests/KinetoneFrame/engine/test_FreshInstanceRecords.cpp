// The instance records (one per plug-in code, with its preferences and MIDI assignments) live as long as the
// process, as in a host. A test program runs many engines one after another in one process: each test starts
// from an empty table, as under CTest's process per test, so no preference or assignment carries over.
#include "KT_InstanceRecs.h"

#include <gtest/gtest.h>

namespace {

class FreshInstanceRecords : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { KT_InstanceRecs::clearAll(); }
};

const bool sRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshInstanceRecords);
    return true;
}();

} // namespace
