#include "playback/capture/TransportSnapshotFifo.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The audio thread offers a new bar in every block while the message thread drains and
// resets as captures start: records come out whole and in the order they were pushed.
TEST (TransportSnapshotFifoStressTest, ResetsAndDrainsAgainstFullSpeedPushes)
{
    TransportSnapshotFifo fifo;
    std::atomic<bool> finished { false };

    std::thread audio ([&]
    {
        for (int block = 0; ! finished.load(); ++block)
        {
            TransportSnapshot record;
            record.timeSeconds = block;
            record.ppqLastBarStart = 4.0 * block;
            fifo.push (record);
        }
    });

    std::vector<TransportSnapshot> records;
    int outOfOrder = 0;
    int torn = 0;

    for (int round = 1; round <= 300; ++round)
    {
        fifo.reset();
        records.clear();

        for (int drain = 0; drain < 5; ++drain)
        {
            std::this_thread::yield();
            fifo.drainInto (records);
        }

        for (size_t i = 0; i < records.size(); ++i)
        {
            torn += records[i].ppqLastBarStart != records[i].timeSeconds * 4.0 ? 1 : 0;
            outOfOrder += i > 0 && records[i].ppqLastBarStart <= records[i - 1].ppqLastBarStart ? 1 : 0;
        }
    }

    finished = true;
    audio.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (outOfOrder, 0);
}
} // namespace
